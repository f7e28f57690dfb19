#pragma once

#include "base/expected.h"
#include "project/cursor_type.h"

#include <QByteArray>
#include <QFile>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv {

// One pointer event as the recorder writes it to "recorded_output_mouse.json".
struct RecordedMouseEvent {
    double timestamp = 0; // seconds after the start of the screen video, pauses removed
    QPointF position;     // pixels of the recorded video, origin top left, y down
    QString eventType;    // "leftMouseDown", "mouseMoved", ...
    CursorType cursorType;

    bool operator==(const RecordedMouseEvent&) const = default;
};

// One key event as the recorder writes it to "recorded_output_keyboard.json".
struct RecordedKeyboardEvent {
    double timestamp = 0;
    qint64 keyCode = 0;
    QString characters; // at most four UTF-16 code units
    bool isPressed = false;
    QPointF position;   // screen points of the typing place, (0, 0) when unknown

    bool operator==(const RecordedKeyboardEvent&) const = default;
};

// The files' text: a pretty-printed JSON array with sorted keys, two-space indents and " : "
// between key and value, numbers in their shortest exact form. A record holding a number that
// is not finite is left out (and logged) so that one bad event does not cost the whole file.
QByteArray encodeMouseEvents(const std::vector<RecordedMouseEvent>& events);
QByteArray encodeKeyboardEvents(const std::vector<RecordedKeyboardEvent>& events);

// Write the file of a project folder atomically and log the outcome.
Status saveMouseEvents(const QString& projectDirectory, const std::vector<RecordedMouseEvent>& events);
Status saveKeyboardEvents(const QString& projectDirectory, const std::vector<RecordedKeyboardEvent>& events);

// Read a file back. Every key of a record is required and other keys are ignored; a record
// that cannot be read is skipped with a warning. A file that is missing, is not JSON or whose
// top level is not an array is an error.
Expected<std::vector<RecordedMouseEvent>> readMouseEvents(const QString& path);
Expected<std::vector<RecordedKeyboardEvent>> readKeyboardEvents(const QString& path);

// What a running recording has recorded so far, beside its event files: each file's records,
// appended as they come, one compact JSON object a line (the fields and number forms of the
// files). Written with plain writes, so what is appended survives the process being killed. A
// recording that ends without writing its event files leaves it behind for
// recoverInputEventFiles().
//
// The journal holds disk space beyond its end for the files the stop writes (the event files and
// the cursor images): a disk that the video fills still takes them once the space is released.
class InputEventJournal {
public:
    static inline const QString mouseFileName = QStringLiteral(".recorded_output_mouse.jsonl");
    static inline const QString keyboardFileName = QStringLiteral(".recorded_output_keyboard.jsonl");

    // Starts an empty journal in the project folder, in place of one left there.
    static Expected<std::unique_ptr<InputEventJournal>> create(const QString& projectDirectory);
    // Appends records (a record whose number is not finite is left out, as in the files), and
    // holds more space as the journal grows.
    Status append(const std::vector<RecordedMouseEvent>& mouse, const std::vector<RecordedKeyboardEvent>& keyboard);
    // Gives the space held back to the file system, for the files the stop writes next.
    void releaseReserve();
    // Removes the journal, once the event files hold what it held.
    void remove();

private:
    struct JournalFile {
        JournalFile(const QString& path, qint64 fixedReserve) : file(path), fixedReserve(fixedReserve) {}
        QFile file;
        qint64 fixedReserve = 0; // held however short the journal is
        qint64 reservedEnd = 0;  // space held from the start of the file
    };
    explicit InputEventJournal(const QString& projectDirectory);
    void reserve(JournalFile& journal);

    JournalFile m_mouse;
    JournalFile m_keyboard;
    bool m_reserveFailureLogged = false;
};

// Writes each event file of a recording that left its journal and that is missing, empty or
// unreadable (its stop was killed, or found the disk full), exactly as its stop would have
// written it from the same records; an event file that reads is kept. Then removes the journal.
// The files written; none without a journal.
Expected<QStringList> recoverInputEventFiles(const QString& projectDirectory);

} // namespace qv

#pragma once

#include "base/expected.h"
#include "project/cursor_type.h"

#include <QByteArray>
#include <QPointF>
#include <QString>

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

} // namespace qv

#include "project/input_event_files.h"

#include "base/atomic_file.h"
#include "base/json_reader.h"
#include "base/logging.h"
#include "project/video_config.h"

#include <QDir>
#include <QJsonArray>

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace qv {
namespace {

// Writes JSON one token at a time: pretty-printed, as the event files are (the layout is part of
// their format), or compact on one line, as the journal's records are.
class EventJsonWriter {
public:
    explicit EventJsonWriter(bool pretty) : m_pretty(pretty) {}

    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void beginObject() { open('{'); }
    void endObject() { close('}'); }

    void key(const char* name) {
        separate();
        m_out += '"';
        m_out += name;
        m_out += m_pretty ? "\" : " : "\":";
        m_afterKey = true;
    }
    void number(double value) {
        valueStart();
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_out.append(buffer, int(result.ptr - buffer));
    }
    void integer(qint64 value) {
        valueStart();
        m_out += QByteArray::number(value);
    }
    void boolean(bool value) {
        valueStart();
        m_out += value ? "true" : "false";
    }
    void string(const QString& text) {
        valueStart();
        appendQuoted(text.toUtf8());
    }

    QByteArray take() { return std::move(m_out); }

private:
    void open(char bracket) {
        valueStart();
        m_out += bracket;
        if (m_pretty)
            m_out += '\n';
        ++m_depth;
        m_first = true;
    }
    void close(char bracket) {
        if (m_pretty)
            m_out += '\n';
        --m_depth;
        indent();
        m_out += bracket;
        m_first = false;
    }
    // A value either follows its key on the same line or starts a new element of an array.
    void valueStart() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (m_depth > 0)
            separate();
    }
    void separate() {
        if (!m_first)
            m_out += m_pretty ? ",\n" : ",";
        m_first = false;
        indent();
    }
    void indent() {
        if (m_pretty)
            m_out.append(2 * m_depth, ' ');
    }

    void appendQuoted(const QByteArray& utf8) {
        m_out += '"';
        for (const char c : utf8) {
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '/': m_out += "\\/"; break;
            case '\b': m_out += "\\b"; break;
            case '\f': m_out += "\\f"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
                    m_out += escape;
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    const bool m_pretty;
    QByteArray m_out;
    int m_depth = 0;
    bool m_first = true;
    bool m_afterKey = false;
};

void writePosition(EventJsonWriter& writer, QPointF position) {
    writer.key("position");
    writer.beginObject();
    writer.key("x");
    writer.number(position.x());
    writer.key("y");
    writer.number(position.y());
    writer.endObject();
}

bool isFinite(double timestamp, QPointF position) {
    return std::isfinite(timestamp) && std::isfinite(position.x()) && std::isfinite(position.y());
}

template <class Event>
using FieldWriter = void (*)(EventJsonWriter&, const Event&);

// A record as an object; false, with nothing written, for one whose time or position is not
// finite.
template <class Event>
bool writeRecord(EventJsonWriter& writer, const Event& event, size_t index, const char* kind,
                 FieldWriter<Event> writeFields) {
    if (!isFinite(event.timestamp, event.position)) {
        QV_LOG_WARNING("Dropped {} event {} with a non-finite time or position", kind, index);
        return false;
    }
    writer.beginObject();
    writeFields(writer, event);
    writer.endObject();
    return true;
}

// A file's text and the number of records it holds.
struct EncodedEvents {
    QByteArray text;
    size_t count = 0;
};

template <class Event>
EncodedEvents encodeEvents(const std::vector<Event>& events, const char* kind, FieldWriter<Event> writeFields) {
    EventJsonWriter writer(true);
    size_t count = 0;
    writer.beginArray();
    for (size_t i = 0; i < events.size(); ++i)
        count += writeRecord(writer, events[i], i, kind, writeFields) ? 1 : 0;
    writer.endArray();
    return {writer.take(), count};
}

// One compact object a line.
template <class Event>
QByteArray encodeJournalLines(const std::vector<Event>& events, const char* kind, FieldWriter<Event> writeFields) {
    QByteArray lines;
    for (size_t i = 0; i < events.size(); ++i) {
        EventJsonWriter writer(false);
        if (writeRecord(writer, events[i], i, kind, writeFields))
            lines += writer.take() + '\n';
    }
    return lines;
}

Status saveEvents(const QString& projectDirectory, const QString& fileName, const EncodedEvents& contents,
                  const char* kind) {
    const Status status = writeFileAtomically(QDir(projectDirectory).filePath(fileName), contents.text);
    if (status)
        QV_LOG_INFO("Saved {} {} events", contents.count, kind);
    else
        QV_LOG_ERROR("Failed to save {} events: {}", kind, status.error().description());
    return status;
}

QPointF readPosition(const JsonObjectReader& record) {
    const JsonObjectReader position = record.requiredObject(QStringLiteral("position"));
    return {position.requiredDouble(QStringLiteral("x")), position.requiredDouble(QStringLiteral("y"))};
}

template <class Event, class Decode>
Expected<std::vector<Event>> readEvents(const QString& path, Decode decode) {
    const Expected<QByteArray> data = readWholeFile(path);
    if (!data)
        return data.error();
    QJsonArray array;
    try {
        array = parseJsonArray(*data);
    } catch (const JsonDecodeError& error) {
        return Error{QStringLiteral("InputEvents"), 1,
                     QStringLiteral("%1 does not hold a list of events: %2").arg(path, error.reason())};
    }
    std::vector<Event> events;
    events.reserve(size_t(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Key paths are left empty: building one per record would cost more than the decoding.
        try {
            events.push_back(decode(JsonValueReader(array.at(i), QString()).toObject()));
        } catch (const JsonDecodeError& error) {
            QV_LOG_WARNING("Skipped event {} of {} at \"{}\": {}", i, path, error.path(), error.reason());
        }
    }
    return events;
}

void writeMouseFields(EventJsonWriter& writer, const RecordedMouseEvent& event) {
    writer.key("cursorType");
    writer.string(event.cursorType.rawValue());
    writer.key("eventType");
    writer.string(event.eventType);
    writePosition(writer, event.position);
    writer.key("timestamp");
    writer.number(event.timestamp);
}

void writeKeyboardFields(EventJsonWriter& writer, const RecordedKeyboardEvent& event) {
    writer.key("characters");
    writer.string(event.characters);
    writer.key("isPressed");
    writer.boolean(event.isPressed);
    writer.key("keyCode");
    writer.integer(event.keyCode);
    writePosition(writer, event.position);
    writer.key("timestamp");
    writer.number(event.timestamp);
}

RecordedMouseEvent decodeMouseEvent(const JsonObjectReader& record) {
    RecordedMouseEvent event;
    event.cursorType = CursorType::fromRawValue(record.requiredString(QStringLiteral("cursorType")));
    event.eventType = record.requiredString(QStringLiteral("eventType"));
    event.position = readPosition(record);
    event.timestamp = record.requiredDouble(QStringLiteral("timestamp"));
    return event;
}

RecordedKeyboardEvent decodeKeyboardEvent(const JsonObjectReader& record) {
    RecordedKeyboardEvent event;
    event.characters = record.requiredString(QStringLiteral("characters"));
    event.isPressed = record.requiredBool(QStringLiteral("isPressed"));
    event.keyCode = record.requiredInt64(QStringLiteral("keyCode"));
    event.position = readPosition(record);
    event.timestamp = record.requiredDouble(QStringLiteral("timestamp"));
    return event;
}

// The records of a journal file in their order; a line that cannot be read (the last one, torn
// by the end of the process) is skipped with a warning. A missing journal (the recording could
// not make it) holds none.
template <class Event>
Expected<std::vector<Event>> readJournal(const QString& path, Event (*decode)(const JsonObjectReader&)) {
    if (!QFile::exists(path))
        return std::vector<Event>();
    const Expected<QByteArray> data = readWholeFile(path);
    if (!data)
        return data.error();
    std::vector<Event> events;
    const QList<QByteArray> lines = data->split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        try {
            events.push_back(decode(parseJsonObject(lines[i])));
        } catch (const JsonDecodeError& error) {
            QV_LOG_WARNING("Skipped line {} of {}: {}", i + 1, path, error.reason());
        }
    }
    return events;
}

// Opens a journal file empty for appending; each write goes straight to the system.
Status openJournalFile(QFile& file) {
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return {};
    return Error{QStringLiteral("InputEvents"), 2,
                 QStringLiteral("Cannot create %1: %2").arg(file.fileName(), file.errorString())};
}

Status appendToJournal(QFile& file, const QByteArray& lines) {
    if (lines.isEmpty() || file.write(lines) == lines.size())
        return {};
    return Error{QStringLiteral("InputEvents"), 3,
                 QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString())};
}

} // namespace

QByteArray encodeMouseEvents(const std::vector<RecordedMouseEvent>& events) {
    return encodeEvents(events, "mouse", writeMouseFields).text;
}

QByteArray encodeKeyboardEvents(const std::vector<RecordedKeyboardEvent>& events) {
    return encodeEvents(events, "keyboard", writeKeyboardFields).text;
}

Status saveMouseEvents(const QString& projectDirectory, const std::vector<RecordedMouseEvent>& events) {
    return saveEvents(projectDirectory, RecordedFileName::mouseData, encodeEvents(events, "mouse", writeMouseFields),
                      "mouse");
}

Status saveKeyboardEvents(const QString& projectDirectory, const std::vector<RecordedKeyboardEvent>& events) {
    return saveEvents(projectDirectory, RecordedFileName::keyboardData,
                      encodeEvents(events, "keyboard", writeKeyboardFields), "keyboard");
}

Expected<std::vector<RecordedMouseEvent>> readMouseEvents(const QString& path) {
    return readEvents<RecordedMouseEvent>(path, decodeMouseEvent);
}

Expected<std::vector<RecordedKeyboardEvent>> readKeyboardEvents(const QString& path) {
    return readEvents<RecordedKeyboardEvent>(path, decodeKeyboardEvent);
}

// The space a journal file holds beyond its records: its event file takes under twice the
// journal's size (the same records pretty-printed), and the mouse journal holds the cursor images
// and "cursors.json" besides.
constexpr qint64 mouseFixedReserve = 1024 * 1024;
constexpr qint64 keyboardFixedReserve = 64 * 1024;

InputEventJournal::InputEventJournal(const QString& projectDirectory)
    : m_mouse(QDir(projectDirectory).filePath(mouseFileName), mouseFixedReserve),
      m_keyboard(QDir(projectDirectory).filePath(keyboardFileName), keyboardFixedReserve) {}

Expected<std::unique_ptr<InputEventJournal>> InputEventJournal::create(const QString& projectDirectory) {
    std::unique_ptr<InputEventJournal> journal(new InputEventJournal(projectDirectory));
    for (JournalFile* file : {&journal->m_mouse, &journal->m_keyboard}) {
        if (Status opened = openJournalFile(file->file); !opened)
            return opened.error();
        journal->reserve(*file);
    }
    return journal;
}

Status InputEventJournal::append(const std::vector<RecordedMouseEvent>& mouse,
                                 const std::vector<RecordedKeyboardEvent>& keyboard) {
    const Status mouseWritten = appendToJournal(m_mouse.file, encodeJournalLines(mouse, "mouse", writeMouseFields));
    const Status keyboardWritten =
        appendToJournal(m_keyboard.file, encodeJournalLines(keyboard, "keyboard", writeKeyboardFields));
    reserve(m_mouse);
    reserve(m_keyboard);
    return mouseWritten ? keyboardWritten : mouseWritten;
}

// Held beyond the end of the file without changing its size (readers see the records only), and
// ahead of need, so that it is asked for now and then rather than at every append.
void InputEventJournal::reserve(JournalFile& journal) {
    const qint64 size = journal.file.size();
    if (journal.reservedEnd >= 3 * size + journal.fixedReserve)
        return;
    const qint64 end = 4 * size + 2 * journal.fixedReserve;
    if (::fallocate(journal.file.handle(), FALLOC_FL_KEEP_SIZE, 0, end) == 0) {
        journal.reservedEnd = end;
        return;
    }
    if (!std::exchange(m_reserveFailureLogged, true))
        QV_LOG_WARNING("Cannot hold space for the event files beside {}: {}", journal.file.fileName(),
                       QString::fromLocal8Bit(std::strerror(errno)));
}

void InputEventJournal::releaseReserve() {
    for (JournalFile* journal : {&m_mouse, &m_keyboard}) {
        if (journal->reservedEnd == 0)
            continue;
        // Cutting a file at its own size frees what was allocated past its end.
        if (::ftruncate(journal->file.handle(), journal->file.size()) != 0)
            QV_LOG_WARNING("Cannot release the space held beside {}: {}", journal->file.fileName(),
                           QString::fromLocal8Bit(std::strerror(errno)));
        journal->reservedEnd = 0;
    }
}

void InputEventJournal::remove() {
    m_mouse.file.remove();
    m_keyboard.file.remove();
}

namespace {

// The event file rebuilt from its journal when it does not read (missing, empty, cut short); the
// journal's records are the same the stop had, up to a torn last line.
template <class Event>
Status rebuildFromJournal(const QString& projectDirectory, const QString& journalName, const QString& fileName,
                          Event (*decode)(const JsonObjectReader&),
                          Expected<std::vector<Event>> (*read)(const QString&),
                          Status (*save)(const QString&, const std::vector<Event>&), QStringList& written) {
    const QDir folder(projectDirectory);
    const QString path = folder.filePath(fileName);
    if (read(path))
        return {};
    const Expected<std::vector<Event>> events = readJournal(folder.filePath(journalName), decode);
    if (!events)
        return events.error();
    if (Status saved = save(projectDirectory, *events); !saved)
        return saved;
    written.append(path);
    return {};
}

} // namespace

Expected<QStringList> recoverInputEventFiles(const QString& projectDirectory) {
    const QDir folder(projectDirectory);
    const QString mouseJournal = folder.filePath(InputEventJournal::mouseFileName);
    const QString keyboardJournal = folder.filePath(InputEventJournal::keyboardFileName);
    if (!QFile::exists(mouseJournal) && !QFile::exists(keyboardJournal))
        return QStringList();
    QStringList written;
    if (Status rebuilt = rebuildFromJournal(projectDirectory, InputEventJournal::mouseFileName, RecordedFileName::mouseData,
                                            decodeMouseEvent, readMouseEvents, saveMouseEvents, written);
        !rebuilt)
        return rebuilt.error();
    if (Status rebuilt = rebuildFromJournal(projectDirectory, InputEventJournal::keyboardFileName,
                                            RecordedFileName::keyboardData, decodeKeyboardEvent, readKeyboardEvents,
                                            saveKeyboardEvents, written);
        !rebuilt)
        return rebuilt.error();
    QFile::remove(mouseJournal);
    QFile::remove(keyboardJournal);
    return written;
}

} // namespace qv

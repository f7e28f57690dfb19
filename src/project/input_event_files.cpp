#include "project/input_event_files.h"

#include "base/atomic_file.h"
#include "base/json_reader.h"
#include "base/logging.h"
#include "project/video_config.h"

#include <QDir>
#include <QJsonArray>

#include <charconv>
#include <cstdio>
#include <cmath>

namespace qv {
namespace {

// Writes the pretty-printed form one token at a time; the layout is part of the file format.
class PrettyJsonWriter {
public:
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void beginObject() { open('{'); }
    void endObject() { close('}'); }

    void key(const char* name) {
        separate();
        m_out += '"';
        m_out += name;
        m_out += "\" : ";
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
        m_out += '\n';
        ++m_depth;
        m_first = true;
    }
    void close(char bracket) {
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
            m_out += ",\n";
        m_first = false;
        indent();
    }
    void indent() { m_out.append(2 * m_depth, ' '); }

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

    QByteArray m_out;
    int m_depth = 0;
    bool m_first = true;
    bool m_afterKey = false;
};

void writePosition(PrettyJsonWriter& writer, QPointF position) {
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

template <class Event, class WriteFields>
QByteArray encodeEvents(const std::vector<Event>& events, const char* kind, WriteFields writeFields) {
    PrettyJsonWriter writer;
    writer.beginArray();
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& event = events[i];
        if (!isFinite(event.timestamp, event.position)) {
            QV_LOG_WARNING("Dropped {} event {} with a non-finite time or position", kind, i);
            continue;
        }
        writer.beginObject();
        writeFields(writer, event);
        writer.endObject();
    }
    writer.endArray();
    return writer.take();
}

template <class Event>
Status saveEvents(const QString& projectDirectory, const QString& fileName, const std::vector<Event>& events,
                  const QByteArray& contents, const char* kind) {
    const Status status = writeFileAtomically(QDir(projectDirectory).filePath(fileName), contents);
    if (status)
        QV_LOG_INFO("Saved {} {} events", events.size(), kind);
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

} // namespace

QByteArray encodeMouseEvents(const std::vector<RecordedMouseEvent>& events) {
    return encodeEvents(events, "mouse", [](PrettyJsonWriter& writer, const RecordedMouseEvent& event) {
        writer.key("cursorType");
        writer.string(event.cursorType.rawValue());
        writer.key("eventType");
        writer.string(event.eventType);
        writePosition(writer, event.position);
        writer.key("timestamp");
        writer.number(event.timestamp);
    });
}

QByteArray encodeKeyboardEvents(const std::vector<RecordedKeyboardEvent>& events) {
    return encodeEvents(events, "keyboard", [](PrettyJsonWriter& writer, const RecordedKeyboardEvent& event) {
        writer.key("characters");
        writer.string(event.characters);
        writer.key("isPressed");
        writer.boolean(event.isPressed);
        writer.key("keyCode");
        writer.integer(event.keyCode);
        writePosition(writer, event.position);
        writer.key("timestamp");
        writer.number(event.timestamp);
    });
}

Status saveMouseEvents(const QString& projectDirectory, const std::vector<RecordedMouseEvent>& events) {
    return saveEvents(projectDirectory, RecordedFileName::mouseData, events, encodeMouseEvents(events), "mouse");
}

Status saveKeyboardEvents(const QString& projectDirectory, const std::vector<RecordedKeyboardEvent>& events) {
    return saveEvents(projectDirectory, RecordedFileName::keyboardData, events, encodeKeyboardEvents(events),
                      "keyboard");
}

Expected<std::vector<RecordedMouseEvent>> readMouseEvents(const QString& path) {
    return readEvents<RecordedMouseEvent>(path, [](const JsonObjectReader& record) {
        RecordedMouseEvent event;
        event.cursorType = CursorType::fromRawValue(record.requiredString(QStringLiteral("cursorType")));
        event.eventType = record.requiredString(QStringLiteral("eventType"));
        event.position = readPosition(record);
        event.timestamp = record.requiredDouble(QStringLiteral("timestamp"));
        return event;
    });
}

Expected<std::vector<RecordedKeyboardEvent>> readKeyboardEvents(const QString& path) {
    return readEvents<RecordedKeyboardEvent>(path, [](const JsonObjectReader& record) {
        RecordedKeyboardEvent event;
        event.characters = record.requiredString(QStringLiteral("characters"));
        event.isPressed = record.requiredBool(QStringLiteral("isPressed"));
        event.keyCode = record.requiredInt64(QStringLiteral("keyCode"));
        event.position = readPosition(record);
        event.timestamp = record.requiredDouble(QStringLiteral("timestamp"));
        return event;
    });
}

} // namespace qv

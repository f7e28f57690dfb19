#pragma once

#include "base/json_reader.h"
#include "project/stream_type.h"

#include <QJsonObject>
#include <QSizeF>

#include <optional>

namespace qv {

// The optional tracks a recording wrote something to; the screen video and the two event files
// every recording writes. The editor tells a track that was recorded but cannot be read from
// one that never was.
struct RecordedTracks {
    bool microphone = false;
    bool systemAudio = false;
    bool camera = false;

    bool operator==(const RecordedTracks&) const = default;
};

// The recorded screen: the whole display's size in pixels (also for an area recording), its
// integer scale factor and what was captured; and which optional tracks were recorded, unknown
// for a project whose recording did not say.
struct RecordMetaData {
    QSizeF screenSize;
    qint64 scaleFactor = 1;
    StreamType streamType = StreamType::Screen;
    std::optional<RecordedTracks> recordedTracks;

    QJsonObject toJson(const QString& path = {}) const;
    static RecordMetaData fromJson(const JsonObjectReader& reader);
};

} // namespace qv

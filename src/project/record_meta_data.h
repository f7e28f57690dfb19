#pragma once

#include "base/json_reader.h"
#include "project/stream_type.h"

#include <QJsonObject>
#include <QSizeF>

namespace qv {

// The recorded screen: the whole display's size in pixels (also for an area recording), its
// integer scale factor and what was captured.
struct RecordMetaData {
    QSizeF screenSize;
    qint64 scaleFactor = 1;
    StreamType streamType = StreamType::Screen;

    QJsonObject toJson(const QString& path = {}) const;
    static RecordMetaData fromJson(const JsonObjectReader& reader);
};

} // namespace qv

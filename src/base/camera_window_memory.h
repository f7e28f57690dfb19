#pragma once

#include "base/json_reader.h"

#include <QJsonObject>
#include <QList>

namespace qv {

// One remembered bottom-left origin of the camera preview panel on a display.
struct CameraWindowPosition {
    quint32 displayID = 0;
    double x = 0;
    double y = 0;

    QJsonObject toJson() const;
    static CameraWindowPosition fromJson(const JsonObjectReader& reader);
    bool operator==(const CameraWindowPosition&) const = default;
};

// The camera preview panel's remembered positions, at most one per display.
struct CameraWindowMemory {
    quint32 lastDisplayID = 0; // 0: none
    QList<CameraWindowPosition> positions;

    QJsonObject toJson() const;
    static CameraWindowMemory fromJson(const JsonObjectReader& reader);
    bool operator==(const CameraWindowMemory&) const = default;
};

} // namespace qv

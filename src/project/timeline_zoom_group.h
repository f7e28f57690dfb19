#pragma once

#include "base/json_reader.h"
#include "project/group_type.h"

#include <QJsonObject>
#include <QPointF>
#include <QString>

#include <optional>

namespace qv {

// One zoom block on the timeline. A manual block zooms on its own focus point, given in pixels
// of the recorded video (x from the left, y from the top).
struct TimelineZoomGroup {
    double startTime = 0;
    double endTime = 0;
    float zoom = 1;
    GroupType type = GroupType::Zoom;
    QString id;
    bool isDisabled = false;
    bool isManual = false;
    std::optional<QPointF> scalePoint;

    bool operator==(const TimelineZoomGroup& other) const {
        return startTime == other.startTime && endTime == other.endTime && zoom == other.zoom &&
               type == other.type && id == other.id && isDisabled == other.isDisabled &&
               isManual == other.isManual && scalePoint.has_value() == other.scalePoint.has_value() &&
               (!scalePoint || (scalePoint->x() == other.scalePoint->x() && scalePoint->y() == other.scalePoint->y()));
    }

    QJsonObject toJson(const QString& path = {}) const;
    static TimelineZoomGroup fromJson(const JsonObjectReader& reader);
};

} // namespace qv

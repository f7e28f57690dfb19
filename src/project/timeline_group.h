#pragma once

#include "base/json_reader.h"
#include "project/group_type.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace qv {

// One segment of the video track. Timeline times place it in the edited video; original
// times name the stretch of the recorded screen video it plays, at `speed`.
struct TimelineGroup {
    double startTime = 0;
    double endTime = 0;
    double originalStartTime = 0;
    double originalEndTime = 0;
    GroupType type = GroupType::Timeline;
    QString id;
    bool isSkipped = false;
    float speed = 1;
    float systemVolume = 1;
    float microphoneVolume = 1;

    bool operator==(const TimelineGroup&) const = default;

    QJsonObject toJson(const QString& path = {}) const;
    static TimelineGroup fromJson(const JsonObjectReader& reader);
};

// Index of the first segment whose id is exactly `id`.
std::optional<qsizetype> firstIndexOfId(const QList<TimelineGroup>& groups, const QString& id);
// Sorts by start time; equal starts keep their order.
void sortByStartTime(QList<TimelineGroup>& groups);

} // namespace qv

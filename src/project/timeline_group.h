#pragma once

#include "base/json_reader.h"
#include "project/group_type.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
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

// Helpers for the timeline's lists of blocks (segments, zoom blocks, layout blocks).

// Index of the first element whose id is exactly `id`.
template <class Element>
std::optional<qsizetype> firstIndexOfId(const QList<Element>& list, const QString& id) {
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const Element& e) { return e.id == id; });
    if (found == list.cend())
        return std::nullopt;
    return qsizetype(found - list.cbegin());
}

// Whether `index` is a position of `list`.
template <class Element>
bool contains(const QList<Element>& list, qsizetype index) {
    return index >= 0 && index < list.size();
}

// Sorts by start time; equal starts keep their order.
template <class Element>
void sortByStartTime(QList<Element>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Element& a, const Element& b) { return a.startTime < b.startTime; });
}

} // namespace qv

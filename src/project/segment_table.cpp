#include "project/segment_table.h"

#include "base/uuid_text.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

bool isPositiveSpeed(float speed) {
    return std::isfinite(speed) && speed > 0;
}

bool isUsableHalf(const TimelineGroup& half) {
    return half.endTime > half.startTime && half.originalEndTime > half.originalStartTime && isPositiveSpeed(half.speed);
}

template <class Change>
SegmentEditOutcome changeSegment(QList<TimelineGroup>& timeline, const QString& id, Change change) {
    const auto index = firstIndexOfId(timeline, id);
    if (!index)
        return SegmentEditOutcome::NotFound;
    change(timeline[*index]);
    return SegmentEditOutcome::Applied;
}

} // namespace

SegmentEditOutcome SegmentTable::skipSegment(const QString& id, bool isSkipped) {
    const auto index = firstIndexOfId(timeline, id);
    if (!index)
        return SegmentEditOutcome::NotFound;
    if (!isSkipped)
        return SegmentEditOutcome::Unchanged;
    const TimelineGroup removed = timeline.takeAt(*index);
    const double length = removed.endTime - removed.startTime;
    for (qsizetype i = *index; i < timeline.size(); ++i) {
        timeline[i].startTime -= length;
        timeline[i].endTime -= length;
    }
    remapZoomRangesAfterRemoval(scenes, removed.startTime, removed.endTime);
    return SegmentEditOutcome::Applied;
}

SegmentEditOutcome SegmentTable::changeSpeed(const QString& id, float speed) {
    const auto index = firstIndexOfId(timeline, id);
    if (!index)
        return SegmentEditOutcome::NotFound;
    TimelineGroup& segment = timeline[*index];
    if (!isPositiveSpeed(speed) || !isPositiveSpeed(segment.speed))
        return SegmentEditOutcome::Refused;
    const double start = segment.startTime;
    const double end = segment.endTime;
    const float oldSpeed = segment.speed;
    const double oldLength = end - start;
    const double newLength = (oldLength * double(oldSpeed)) / double(speed);
    const double delta = newLength - oldLength;
    segment.endTime = start + newLength;
    segment.speed = speed;
    for (qsizetype i = *index + 1; i < timeline.size(); ++i) {
        timeline[i].startTime += delta;
        timeline[i].endTime += delta;
    }
    remapZoomRangesAfterSpeedChange(scenes, start, end, oldSpeed, speed);
    return SegmentEditOutcome::Applied;
}

std::optional<SegmentTable::CutIds> SegmentTable::cutSegment(const QString& id, const TimelineGroup& first,
                                                             const TimelineGroup& second) {
    const auto index = firstIndexOfId(timeline, id);
    if (!index || !isUsableHalf(first) || !isUsableHalf(second))
        return std::nullopt;
    timeline.removeAt(*index);
    timeline.insert(*index, first);
    timeline.insert(*index + 1, second);
    sortByStartTime(timeline);
    return CutIds{first.id, second.id};
}

bool SegmentTable::undoCut(const QString& firstId, const QString& secondId, const TimelineGroup& original) {
    const auto first = firstIndexOfId(timeline, firstId);
    const auto second = firstIndexOfId(timeline, secondId);
    if (!first || !second)
        return false;
    timeline.removeAt(std::max(*first, *second));
    if (*first != *second)
        timeline.removeAt(std::min(*first, *second));
    timeline.insert(std::min(*first, *second), original);
    sortByStartTime(timeline);
    return true;
}

SegmentEditOutcome SegmentTable::setMicrophoneVolume(const QString& id, float volume) {
    return changeSegment(timeline, id, [volume](TimelineGroup& segment) { segment.microphoneVolume = volume; });
}

SegmentEditOutcome SegmentTable::setSystemVolume(const QString& id, float volume) {
    return changeSegment(timeline, id, [volume](TimelineGroup& segment) { segment.systemVolume = volume; });
}

std::optional<SegmentCut> makeCutHalves(const QList<TimelineGroup>& timeline, double t) {
    const auto segment = std::find_if(timeline.begin(), timeline.end(),
                                      [t](const TimelineGroup& g) { return g.startTime <= t && t <= g.endTime; });
    if (segment == timeline.end() || t - segment->startTime < minimumCutDistance ||
        segment->endTime - t < minimumCutDistance)
        return std::nullopt;
    const double sourceCut = segment->originalStartTime + (t - segment->startTime) /
                                                              (segment->endTime - segment->startTime) *
                                                              (segment->originalEndTime - segment->originalStartTime);
    SegmentCut cut{*segment, *segment, *segment};
    cut.first.endTime = t;
    cut.first.originalEndTime = sourceCut;
    cut.first.id = newUuidText();
    cut.second.startTime = t;
    cut.second.originalStartTime = sourceCut;
    cut.second.id = newUuidText();
    return cut;
}

void remapZoomRangesAfterRemoval(QList<TimelineZoomGroup>& blocks, double start, double end) {
    const double length = end - start;
    QList<TimelineZoomGroup> result;
    result.reserve(blocks.size());
    for (TimelineZoomGroup block : blocks) {
        const double s = block.startTime;
        const double e = block.endTime;
        if (e <= start) {
            // before the span
        } else if (s >= end) {
            block.startTime = s - length;
            block.endTime = e - length;
        } else if (start <= s && e <= end) {
            continue; // inside the span
        } else if (s < start && e > end) {
            block.endTime = e - length;
        } else if (s < start) {
            block.endTime = start; // overlaps the span's start
        } else {
            block.startTime = start; // overlaps the span's end
            block.endTime = e - length;
        }
        result.append(block);
    }
    blocks = result;
}

void remapZoomRangesAfterSpeedChange(QList<TimelineZoomGroup>& blocks, double start, double end, float oldSpeed,
                                     float newSpeed) {
    // The ratio is a 32-bit quotient, widened afterwards.
    const double ratio = double(oldSpeed / newSpeed);
    const double span = end - start;
    const double delta = span * ratio - span;
    QList<TimelineZoomGroup> result;
    result.reserve(blocks.size());
    for (TimelineZoomGroup block : blocks) {
        const double s = block.startTime;
        const double e = block.endTime;
        if (e <= start) {
            result.append(block);
            continue;
        }
        if (s >= end) {
            block.startTime = s + delta;
            block.endTime = e + delta;
        } else {
            block.startTime = s >= start ? start + (s - start) * ratio : s;
            block.endTime = e > end ? e + delta : start + (e - start) * ratio;
        }
        if (block.endTime - block.startTime >= minimumZoomBlockLength)
            result.append(block);
    }
    blocks = result;
}

} // namespace qv

#include "project/timeline_retiming.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

double toTimeline(double sourceTime, const TimelineGroup& segment) {
    const double sourceSpan = segment.originalEndTime - segment.originalStartTime;
    if (sourceSpan <= 0)
        return segment.startTime;
    return segment.startTime +
           (segment.endTime - segment.startTime) * ((sourceTime - segment.originalStartTime) / sourceSpan);
}

void appendSegmentSamples(QList<PointTS>& output, const QList<PointTS>& source, const TimelineGroup& segment, double fps) {
    const auto first = qint64(std::trunc(segment.originalStartTime * fps));
    const auto last = qint64(std::trunc(segment.originalEndTime * fps));
    const qint64 count = last - first;
    const auto frames = qint64(std::trunc((segment.endTime - segment.startTime) * fps));
    const bool realTime = segment.speed == 1.0f;
    const qint64 outputFrames = realTime ? std::min(count, frames) : frames;
    for (qint64 k = 0; k < outputFrames; ++k) {
        const qint64 index = realTime ? first + k : first + qint64(std::trunc(double(k) / double(frames) * double(count)));
        if (index < 0 || index >= source.size())
            continue;
        PointTS sample = source.at(index);
        sample.timestamp = segment.startTime + double(k) / fps;
        output.append(sample);
    }
}

} // namespace

QList<MouseEvent> mouseEventsInSegment(const QList<MouseEvent>& events, const TimelineGroup& segment) {
    QList<MouseEvent> inside;
    for (const MouseEvent& event : events)
        if (segment.originalStartTime <= event.timestamp && event.timestamp <= segment.originalEndTime)
            inside.append(event);
    return inside;
}

void sortMouseEventsByTime(QList<MouseEvent>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const MouseEvent& a, const MouseEvent& b) { return a.timestamp < b.timestamp; });
}

QList<MouseEvent> retimeMouseEvents(const QList<MouseEvent>& originalMouseEvents, const QList<TimelineGroup>& timeline) {
    if (timeline.isEmpty())
        return originalMouseEvents;
    QList<MouseEvent> retimed;
    for (const TimelineGroup& segment : timeline) {
        if (segment.isSkipped)
            continue;
        for (MouseEvent event : mouseEventsInSegment(originalMouseEvents, segment)) {
            event.timestamp = toTimeline(event.timestamp, segment);
            retimed.append(event);
        }
    }
    sortMouseEventsByTime(retimed);
    return retimed;
}

QList<PointTS> resampleRawPoints(const QList<PointTS>& originalRawPoints, const QList<TimelineGroup>& timeline, double fps) {
    QList<PointTS> output;
    if (!(fps > 0) || !std::isfinite(fps))
        return output;
    for (const TimelineGroup& segment : timeline)
        if (!segment.isSkipped)
            appendSegmentSamples(output, originalRawPoints, segment, fps);
    return output;
}

} // namespace qv

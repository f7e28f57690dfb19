#include "scene/scene_calculator.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

struct TimeIndexedEvent {
    const MouseEvent* event;
    bool isPressed; // left button held after this event
};

std::vector<TimeIndexedEvent> timeIndexedEvents(const QList<MouseEvent>& events) {
    std::vector<TimeIndexedEvent> result;
    result.reserve(events.size());
    bool pressed = false;
    for (const MouseEvent& event : events) {
        if (event.eventType == MouseEventType::LeftMouseDown)
            pressed = true;
        else if (event.eventType == MouseEventType::LeftMouseUp)
            pressed = false;
        result.push_back({&event, pressed});
    }
    return result;
}

// The event a frame at time t shows. Which neighbour of t is taken depends on which of them the
// search reaches first; the recorder's files were always read this way, so it is kept.
const TimeIndexedEvent& eventForTime(const std::vector<TimeIndexedEvent>& events, double t) {
    const auto timeOf = [&](qsizetype index) { return events[index].event->timestamp; };
    const qsizetype count = qsizetype(events.size());
    qsizetype lo = 0;
    qsizetype hi = count - 1;
    while (lo <= hi) {
        const qsizetype probe = (lo + hi) / 2;
        const double probeTime = timeOf(probe);
        if (std::fabs(probeTime - t) < 1e-6)
            return events[probe];
        if (probeTime < t) {
            if (probe == count - 1)
                return events[probe];
            lo = probe + 1;
            if (timeOf(lo) > t)
                return events[probe];
        } else {
            if (lo + hi <= 1)
                return events[probe];
            hi = probe - 1;
            if (timeOf(hi) < t) {
                const bool earlierIsNearer = t - timeOf(hi) < probeTime - t;
                return events[earlierIsNearer ? hi : probe];
            }
        }
    }
    // Not reached for sorted events; a list sorted otherwise ends at the nearest bound.
    return events[std::clamp<qsizetype>(lo, 0, count - 1)];
}

} // namespace

ScenePoint PlaneMapping::toPlane(double x, double y) const {
    const float xRatio = float((x * resolutionWidth / inputWidth) / resolutionWidth);
    const float yRatio = float((resolutionHeight - y * resolutionHeight / inputHeight) / resolutionHeight);
    return {planeWidth * xRatio - planeWidth / 2, yRatio * planeHeight - planeHeight / 2, 0.001};
}

QList<PointTS> SceneCalculator::resampleEvents(const QList<MouseEvent>& events, double frameCount,
                                                     double fps) {
    const std::vector<TimeIndexedEvent> indexed = timeIndexedEvents(events);
    if (indexed.empty() || !std::isfinite(frameCount) || frameCount < 0 || !(fps > 0))
        return {};
    const auto count = qsizetype(frameCount);
    QList<PointTS> samples;
    samples.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double t = double(i) / fps;
        const TimeIndexedEvent& found = eventForTime(indexed, t);
        samples.push_back({found.event->position.x(), found.event->position.y(), found.event->cursorType, t,
                           found.isPressed});
    }
    filterCursorFlicker(samples, 0.1);
    return samples;
}

void SceneCalculator::filterCursorFlicker(QList<PointTS>& samples, double minimumRun) {
    if (samples.size() < 2)
        return;
    QString runName = samples.front().cursorName;
    double runStart = samples.front().timestamp;
    QString fallback = runName;
    const auto relabelRunEndingAt = [&](qsizetype last) {
        for (qsizetype j = last; j >= 0 && samples[j].timestamp >= runStart; --j)
            samples[j].cursorName = fallback;
    };
    for (qsizetype i = 1; i < samples.size(); ++i) {
        if (samples[i].cursorName == runName)
            continue;
        if (samples[i].timestamp - runStart < minimumRun)
            relabelRunEndingAt(i - 1);
        else
            fallback = runName;
        runName = samples[i].cursorName;
        runStart = samples[i].timestamp;
    }
    if (samples.back().timestamp - runStart < minimumRun)
        relabelRunEndingAt(samples.size() - 1);
}

QList<NormalizedPointData> SceneCalculator::normalizePoints(const QList<PointTS>& samples,
                                                                  const PlaneMapping& mapping) {
    QList<NormalizedPointData> result;
    result.reserve(samples.size());
    for (const PointTS& sample : samples)
        result.push_back({sample, mapping.toPlane(sample.x, sample.y)});
    return result;
}

SceneCalculator::SmoothedCursor SceneCalculator::smoothCursor(const QList<PointTS>& samples,
                                                              const PlaneMapping& mapping) {
    SmoothedCursor result;
    result.positions.reserve(samples.size());
    result.extremes = SpringAnimation::animateSpringEach(samples, Springs::cursor, [&](const PointTSWithVelocity& point) {
        result.positions.append({point, mapping.toPlane(point.x, point.y)});
    });
    return result;
}

} // namespace qv

#include "scene/scene_calculator.h"

#include "base/uuid_text.h"
#include "scene/spring_physics.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

constexpr double easeSeconds = 1.0;
constexpr double zoomedCameraScale = 1.5;
constexpr double automaticLead = 1.0;
constexpr double automaticTail = 1.0;

bool isActivity(MouseEventType type) {
    switch (type) {
    case MouseEventType::LeftMouseDown:
    case MouseEventType::LeftMouseDragged:
    case MouseEventType::RightMouseDragged:
    case MouseEventType::OtherMouseDragged:
    case MouseEventType::KeyDown:
        return true;
    default:
        return false;
    }
}

double easeProgress(double elapsed) {
    return SpringPhysics::springStep(0, 1, elapsed, Springs::zoomEase, 0).position;
}

// The camera path's focus at a frame, or the frame centre when the path has no such sample.
QPointF pathFocus(const QList<PointTSWithVelocity>& path, qsizetype frameIndex, QPointF centre) {
    if (frameIndex < 0 || frameIndex >= qsizetype(path.size()))
        return centre;
    return {path[frameIndex].x, path[frameIndex].y};
}

} // namespace

AutoZoomRanges SceneCalculator::autoZoomRanges(const QList<MouseEvent>& events, qsizetype sampleCount,
                                               double gap, double fps) {
    AutoZoomRanges result;
    if (gap <= 0 || fps <= 0)
        return result;
    std::vector<double> times;
    for (const MouseEvent& event : events)
        if (isActivity(event.eventType))
            times.push_back(event.timestamp);
    if (times.empty())
        return result;
    std::stable_sort(times.begin(), times.end());

    double stretchStart = times.front();
    for (size_t j = 0; j + 1 < times.size(); ++j) {
        if (times[j + 1] - times[j] > gap) {
            result.stretches.emplace_back(stretchStart, times[j]);
            stretchStart = times[j + 1];
        }
    }
    result.stretches.emplace_back(stretchStart, times.back());

    if (sampleCount == 0)
        return result;
    for (const auto& [start, end] : result.stretches) {
        const qsizetype first = std::clamp<qsizetype>(qsizetype(std::floor(start * fps)), 0, sampleCount - 1);
        const qsizetype last = std::min(std::max(qsizetype(std::floor(end * fps)), first), sampleCount - 1);
        result.ranges.push_back({first, last});
    }
    return result;
}

QList<TimelineZoomGroup> SceneCalculator::makeZoomGroups(const QList<PointTS>& samples,
                                                         const std::vector<FrameRange>& ranges,
                                                         const std::vector<float>& zooms, double duration) {
    QList<TimelineZoomGroup> blocks;
    for (size_t i = 0; i < ranges.size(); ++i) {
        TimelineZoomGroup block;
        block.startTime = samples[size_t(ranges[i].first)].timestamp - automaticLead;
        block.endTime = samples[size_t(ranges[i].last)].timestamp + automaticTail;
        block.zoom = zooms[i];
        block.id = newUuidText();
        blocks.append(block);
    }
    if (!blocks.isEmpty()) {
        blocks.first().startTime = std::max(blocks.first().startTime, 0.0);
        blocks.last().endTime = std::min(blocks.last().endTime, duration);
    }
    return blocks;
}

ZoomState SceneCalculator::evaluateZoom(const PointTSWithVelocity& currentSample,
                                        const QList<TimelineZoomGroup>& blocks,
                                        const QList<PointTSWithVelocity>& path, QSizeF frame, double fps,
                                        double t) {
    const QPointF centre(frame.width() / 2, frame.height() / 2);
    const auto active = std::find_if(blocks.begin(), blocks.end(), [t](const TimelineZoomGroup& block) {
        return !block.isDisabled && block.startTime <= t && t <= block.endTime;
    });
    if (active == blocks.end())
        return {centre.x(), centre.y(), 1, 1};

    const double zoom = active->zoom;
    const double zoomRange = std::fabs(zoom - 1);
    const QPointF* ownPoint = active->isManual && active->scalePoint ? &*active->scalePoint : nullptr;
    const auto inEnd = qsizetype(std::floor((active->startTime + easeSeconds) * fps));
    const auto outStart = qsizetype(std::floor((active->endTime - easeSeconds) * fps));
    const auto currentFrame = qsizetype(std::trunc(fps * t));

    QPointF focus;
    ZoomState state;
    if (currentFrame <= inEnd) {
        const double s = easeProgress(t - active->startTime);
        const QPointF target = ownPoint ? *ownPoint : pathFocus(path, inEnd, centre);
        state.zoom = 1 + zoomRange * s;
        state.cameraScale = 1 + (zoomedCameraScale - 1) * s;
        focus = centre + (target - centre) * s;
    } else if (currentFrame >= outStart) {
        const double s = easeProgress(t - (active->endTime - easeSeconds));
        const QPointF start = ownPoint ? *ownPoint : pathFocus(path, outStart, centre);
        state.zoom = zoom - zoomRange * s;
        state.cameraScale = zoomedCameraScale - (zoomedCameraScale - 1) * s;
        focus = start + (centre - start) * s;
    } else {
        state.zoom = zoom;
        state.cameraScale = zoomedCameraScale;
        focus = ownPoint ? *ownPoint : QPointF(currentSample.x, currentSample.y);
    }
    const QPointF clamped = clampCenter(focus, state.zoom, frame);
    state.focusX = clamped.x();
    state.focusY = clamped.y();
    return state;
}

} // namespace qv

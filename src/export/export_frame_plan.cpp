#include "export/export_frame_plan.h"

#include "scene/scene3d.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// About 19 days at 60 frames per second: anything longer is a damaged time line.
constexpr double maximumSteps = 1e8;
// Timeline times computed apart that differ by less than this are the same time.
constexpr double sameTime = 1e-9;

} // namespace

bool isSkippedTime(const QList<TimelineGroup>& timeline, double t) {
    for (const TimelineGroup& segment : timeline)
        if (segment.startTime <= t && t <= segment.endTime)
            return segment.isSkipped;
    return false;
}

ExportFramePlan::ExportFramePlan(const QList<TimelineGroup>& timeline, double timelineDuration, double frameRate,
                                 const SourceTime& sourceTime)
    : m_frameRate(frameRate), m_duration(timelineDuration) {
    // A duration or rate that cannot be stepped through gives no frames (the export refuses it).
    if (!(frameRate > 0) || !std::isfinite(frameRate) || !std::isfinite(timelineDuration) ||
        timelineDuration * frameRate > maximumSteps)
        return;
    for (quint64 step = 0;; ++step) {
        const double t = double(step) / frameRate;
        if (t > timelineDuration) {
            m_frames.push_back({step, t, sourceTime(t)});
            break;
        }
        if (!isSkippedTime(timeline, t))
            m_frames.push_back({step, t, sourceTime(t)});
    }
}

double ExportFramePlan::droppedTimeThrough(double timelineTime) const {
    if (m_frames.empty() || !std::isfinite(timelineTime))
        return 0;
    // Step times are computed as in the constructor, so a step at exactly t counts.
    const double t = std::min(timelineTime, m_duration) + sameTime;
    auto steps = qint64(std::floor(t * m_frameRate)) + 1; // steps 0 … steps - 1 lie at or before t
    while (steps > 0 && double(steps - 1) / m_frameRate > t)
        --steps;
    while (double(steps) / m_frameRate <= t)
        ++steps;
    const auto kept = std::upper_bound(m_frames.cbegin(), m_frames.cend(), t,
                                       [](double time, const ExportFrameStep& frame) { return time < frame.timelineTime; }) -
                      m_frames.cbegin();
    return steps > kept ? double(steps - kept) / m_frameRate : 0;
}

ExportFramePlan ExportFramePlan::forScene(const Scene3D& scene, double frameRate) {
    return ExportFramePlan(scene.timeline(), scene.timelineDuration(), frameRate,
                           [&scene](double t) { return scene.sourceTime(t); });
}

} // namespace qv

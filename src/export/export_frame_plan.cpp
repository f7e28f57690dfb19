#include "export/export_frame_plan.h"

#include "scene/scene3d.h"

#include <cmath>

namespace qv {
namespace {

// About 19 days at 60 frames per second: anything longer is a damaged time line.
constexpr double maximumSteps = 1e8;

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

ExportFramePlan ExportFramePlan::forScene(const Scene3D& scene, double frameRate) {
    return ExportFramePlan(scene.timeline(), scene.timelineDuration(), frameRate,
                           [&scene](double t) { return scene.sourceTime(t); });
}

} // namespace qv

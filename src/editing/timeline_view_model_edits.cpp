// The edit operations of the timeline view model: each reads the scene, checks the request,
// builds one command and executes it on the window's edit history.

#include "base/logging.h"
#include "editing/audio_commands.h"
#include "editing/edit_history_manager.h"
#include "editing/layout_commands.h"
#include "editing/segment_commands.h"
#include "editing/timeline_view_model.h"
#include "editing/zoom_commands.h"
#include "project/project_deletion.h"
#include "project/project_manager.h"
#include "project/segment_table.h"
#include "scene/scene3d.h"

#include <QFuture>

#include <cmath>

namespace qv {
namespace {

// Two segments are one stretch of the recording only when they meet both on the timeline and
// in the recording and play alike; merging others would bring back removed footage or drop
// a speed.
constexpr double mergeTolerance = 0.01;

bool canMerge(const TimelineGroup& earlier, const TimelineGroup& later) {
    return std::fabs(earlier.endTime - later.startTime) < mergeTolerance &&
           std::fabs(earlier.originalEndTime - later.originalStartTime) < mergeTolerance &&
           earlier.speed == later.speed && earlier.isSkipped == later.isSkipped;
}

// Where a copy of the block at `index` goes: right after it, as long as it is, when it fits
// before the next block that starts later (or before the timeline's end).
template <class Block>
std::optional<std::pair<double, double>> duplicateSpan(const QList<Block>& blocks, qsizetype index, double duration) {
    const double end = blocks[index].endTime;
    const double copyEnd = end + (end - blocks[index].startTime);
    double limit = duration;
    for (const Block& block : blocks) {
        if (block.startTime > end) {
            limit = block.startTime;
            break;
        }
    }
    if (copyEnd > limit)
        return std::nullopt;
    return std::pair(end, copyEnd);
}

} // namespace

void TimelineViewModel::run(EditCommandPtr command) {
    if (m_editHistoryManager)
        m_editHistoryManager->execute(std::move(command));
}

// --- Segments -------------------------------------------------------------------------------

void TimelineViewModel::cutTimeline(double time) {
    const auto scene = this->scene();
    if (!scene)
        return;
    const std::optional<SegmentCut> cut = makeCutHalves(scene->timeline(), time);
    if (!cut)
        return;
    run(std::make_shared<CutTimelineCommand>(scene.get(), this, cut->original.id, time, cut->original));
}

void TimelineViewModel::toggleTimelineSkip(const QString& segmentId) {
    const auto scene = this->scene();
    if (!scene)
        return;
    const QList<TimelineGroup> timeline = scene->timeline();
    const auto index = firstIndexOfId(timeline, segmentId);
    if (!index)
        return;
    const bool skipped = timeline[*index].isSkipped;
    run(std::make_shared<ToggleTimelineSkipCommand>(scene.get(), this, segmentId, !skipped, skipped));
}

void TimelineViewModel::changeTimelineMicrophoneVolume(const QString& segmentId, float volume) {
    const auto scene = this->scene();
    if (!scene)
        return;
    const QList<TimelineGroup> timeline = scene->timeline();
    if (const auto index = firstIndexOfId(timeline, segmentId))
        run(std::make_shared<ChangeTimelineMicrophoneVolumeCommand>(scene, this, segmentId,
                                                                    timeline[*index].microphoneVolume, volume));
}

void TimelineViewModel::changeTimelineSystemVolume(const QString& segmentId, float volume) {
    const auto scene = this->scene();
    if (!scene)
        return;
    const QList<TimelineGroup> timeline = scene->timeline();
    if (const auto index = firstIndexOfId(timeline, segmentId))
        run(std::make_shared<ChangeTimelineSystemVolumeCommand>(scene, this, segmentId, timeline[*index].systemVolume,
                                                                volume));
}

void TimelineViewModel::mergeWithPrevious(const QString& segmentId) {
    const auto scene = this->scene();
    if (!scene)
        return;
    const auto index = firstIndexOfId(scene->timeline(), segmentId);
    if (index && *index >= 1)
        mergeSegments(*index - 1, scene);
}

void TimelineViewModel::mergeWithNext(const QString& segmentId) {
    const auto scene = this->scene();
    if (!scene)
        return;
    const auto index = firstIndexOfId(scene->timeline(), segmentId);
    if (index && *index < scene->timeline().size() - 1)
        mergeSegments(*index, scene);
}

bool TimelineViewModel::canMergeWithPrevious(const QString& segmentId) const {
    const auto scene = this->scene();
    if (!scene)
        return false;
    const QList<TimelineGroup> timeline = scene->timeline();
    const auto index = firstIndexOfId(timeline, segmentId);
    return index && *index >= 1 && canMerge(timeline[*index - 1], timeline[*index]);
}

bool TimelineViewModel::canMergeWithNext(const QString& segmentId) const {
    const auto scene = this->scene();
    if (!scene)
        return false;
    const QList<TimelineGroup> timeline = scene->timeline();
    const auto index = firstIndexOfId(timeline, segmentId);
    return index && *index + 1 < timeline.size() && canMerge(timeline[*index], timeline[*index + 1]);
}

// The merged segment is the earlier one stretched over the later one.
void TimelineViewModel::mergeSegments(qsizetype earlierIndex, const std::shared_ptr<Scene3D>& scene) {
    const QList<TimelineGroup> timeline = scene->timeline();
    const TimelineGroup& earlier = timeline[earlierIndex];
    const TimelineGroup& later = timeline[earlierIndex + 1];
    if (!canMerge(earlier, later))
        return;
    TimelineGroup merged = earlier;
    merged.endTime = later.endTime;
    merged.originalEndTime = later.originalEndTime;
    run(std::make_shared<MergeTimelineSegmentsCommand>(scene.get(), this, earlier.id, later.id, merged, earlier,
                                                       later));
    setDuration(scene->timelineDuration(), true);
    emit changed();
}

// --- Zoom blocks ----------------------------------------------------------------------------

void TimelineViewModel::cutZoomRange(const QString& zoomGroupId, double time) {
    const auto scene = this->scene();
    if (!scene)
        return;
    const QList<TimelineZoomGroup> blocks = scene->scenes();
    const auto index = firstIndexOfId(blocks, zoomGroupId);
    if (!index)
        return;
    const TimelineZoomGroup& block = blocks[*index];
    if (time - block.startTime < minimumCutDistance || block.endTime - time < minimumCutDistance)
        return;
    run(std::make_shared<CutZoomRangeCommand>(scene.get(), this, zoomGroupId, time, block));
}

void TimelineViewModel::removeScene(qsizetype index) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->scenes(), index))
        return;
    const TimelineZoomGroup removed = scene->scenes()[index];
    setSelectedZoomGroupId({});
    run(std::make_shared<RemoveSceneCommand>(scene.get(), this, index, removed));
}

void TimelineViewModel::toggleSceneDisabled(qsizetype index) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->scenes(), index))
        return;
    const bool disabled = scene->scenes()[index].isDisabled;
    run(std::make_shared<ToggleSceneDisabledCommand>(scene.get(), this, index, !disabled, disabled));
}

void TimelineViewModel::updateSceneZoom(qsizetype index, float zoom) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->scenes(), index))
        return;
    run(std::make_shared<UpdateSceneZoomCommand>(scene.get(), this, index, scene->scenes()[index].zoom, zoom));
}

void TimelineViewModel::setAllScenesDisabled(bool disabled) {
    const auto scene = this->scene();
    if (!scene)
        return;
    QList<bool> states;
    for (const TimelineZoomGroup& block : scene->scenes())
        states.append(block.isDisabled);
    run(std::make_shared<ToggleAllScenesDisabledCommand>(scene.get(), this, states, disabled));
}

void TimelineViewModel::updateSceneEnd(qsizetype index, double oldStartTime, double oldEndTime, double newStartTime,
                                       double newEndTime) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->scenes(), index))
        return;
    run(std::make_shared<UpdateSceneEndCommand>(scene.get(), this, index, oldStartTime, oldEndTime, newStartTime,
                                                newEndTime));
}

void TimelineViewModel::duplicateScene(qsizetype index) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->scenes(), index))
        return;
    if (const auto span = duplicateSpan(scene->scenes(), index, m_duration))
        run(std::make_shared<DuplicateSceneCommand>(scene.get(), this, index, span->first, span->second));
}

void TimelineViewModel::applyZoomToAll(qsizetype index) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->scenes(), index))
        return;
    QList<float> zooms;
    for (const TimelineZoomGroup& block : scene->scenes())
        zooms.append(block.zoom);
    run(std::make_shared<ApplyZoomToAllCommand>(scene.get(), this, index, zooms[index], zooms));
}

// --- Layout blocks --------------------------------------------------------------------------

void TimelineViewModel::addLayout(LayoutGroupType type, double startTime, double minTimeInterval) {
    if (const auto scene = this->scene())
        run(std::make_shared<AddLayoutCommand>(scene.get(), this, startTime, minTimeInterval, type));
}

void TimelineViewModel::updateLayoutEnd(qsizetype index, double oldStartTime, double oldEndTime, double newStartTime,
                                        double newEndTime) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->layoutGroups(), index))
        return;
    run(std::make_shared<UpdateLayoutEndCommand>(scene.get(), this, index, oldStartTime, oldEndTime, newStartTime,
                                                 newEndTime));
}

void TimelineViewModel::updateLayoutType(qsizetype index, LayoutGroupType type) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->layoutGroups(), index))
        return;
    run(std::make_shared<UpdateLayoutTypeCommand>(scene.get(), this, index, scene->layoutGroups()[index].layoutType,
                                                  type));
}

void TimelineViewModel::removeLayout(qsizetype index) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->layoutGroups(), index))
        return;
    const LayoutGroup removed = scene->layoutGroups()[index];
    setSelectedLayoutGroupId({});
    run(std::make_shared<RemoveLayoutCommand>(scene.get(), this, index, removed));
}

void TimelineViewModel::duplicateLayout(qsizetype index) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->layoutGroups(), index))
        return;
    const QList<LayoutGroup> groups = scene->layoutGroups();
    if (const auto span = duplicateSpan(groups, index, m_duration))
        run(std::make_shared<DuplicateLayoutCommand>(scene.get(), this, index, span->first, span->second,
                                                     groups[index]));
}

void TimelineViewModel::toggleLayoutDisabled(qsizetype index) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->layoutGroups(), index))
        return;
    const bool disabled = scene->layoutGroups()[index].isDisabled;
    run(std::make_shared<ToggleLayoutDisabledCommand>(scene.get(), this, index, disabled, !disabled));
}

void TimelineViewModel::updateLayoutCameraConfig(qsizetype index, UserCameraConfigPtr config,
                                                 UserCameraConfigPtr previousConfig) {
    const auto scene = this->scene();
    if (!scene || !contains(scene->layoutGroups(), index))
        return;
    run(std::make_shared<UpdateLayoutCameraConfigCommand>(scene.get(), this, index, std::move(previousConfig),
                                                          std::move(config)));
}

void TimelineViewModel::clearSelection() {
    run(std::make_shared<ClearSelectionCommand>(this, m_selectedZoomGroupId, m_selectedLayoutGroupId,
                                                m_selectedVideoGroupId));
}

// --- Closing --------------------------------------------------------------------------------

void TimelineViewModel::closeEditor() {
    deleteProject(m_projectDirectory, true).then(this, [this](const Status& deleted) {
        if (!deleted) {
            QV_LOG_ERROR("Failed to delete project {}: {}", m_projectDirectory, deleted.error().description());
            emit projectDeletionFailed(deleted.error());
            if (!ProjectDeletionError::leftItsPlace(deleted.error()))
                return;
        }
        emit mainWindowRequested();
        ProjectManager::shared().removeVideoConfig(m_projectDirectory);
        emit closeWindowRequested(m_projectIdentifier);
    });
}

} // namespace qv

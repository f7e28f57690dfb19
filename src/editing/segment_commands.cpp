#include "editing/segment_commands.h"

#include "base/decimal_text.h"
#include "editing/timeline_view_model.h"
#include "project/segment_table.h"
#include "scene/scene3d.h"

namespace qv {
namespace {

// The timeline's duration follows the table; a refit fits it to the view's width again.
void updateDuration(TimelineViewModel* viewModel, bool refit) {
    if (!viewModel)
        return;
    const std::shared_ptr<Scene3D> scene = viewModel->scene();
    viewModel->setDuration(scene ? scene->timelineDuration() : viewModel->duration(), refit);
    emit viewModel->changed();
}

// Puts back the table and the zoom blocks saved before a skip or a speed change.
void restoreTable(Scene3D* scene, TimelineViewModel* viewModel, const QList<TimelineGroup>& timeline,
                  const QList<TimelineZoomGroup>& scenes) {
    if (scene) {
        scene->setTimeline(timeline);
        scene->setScenes(scenes);
        scene->refreshTimelineDerivedData();
    }
    updateDuration(viewModel, true);
    if (scene)
        scene->refreshView();
}

} // namespace

// --- ToggleTimelineSkipCommand --------------------------------------------------------------

ToggleTimelineSkipCommand::ToggleTimelineSkipCommand(Scene3D* scene, TimelineViewModel* viewModel, QString targetId,
                                                     bool newValue, bool oldValue)
    : SceneCommand(scene, viewModel), m_targetId(std::move(targetId)), m_newValue(newValue), m_oldValue(oldValue) {
    if (scene) {
        m_originalTimeline = scene->timeline();
        m_originalScenes = scene->scenes();
    }
}

QString ToggleTimelineSkipCommand::description() const {
    return (m_newValue ? QStringLiteral("Skip timeline segment ") : QStringLiteral("Unskip timeline segment ")) +
           m_targetId;
}

void ToggleTimelineSkipCommand::execute() {
    if (Scene3D* scene = this->scene())
        scene->skipTimelineSegment(m_targetId, m_newValue);
    updateDuration(viewModel(), true);
}

void ToggleTimelineSkipCommand::undo() {
    restoreTable(scene(), viewModel(), m_originalTimeline, m_originalScenes);
}

// --- ChangeTimelineSpeedCommand -------------------------------------------------------------

ChangeTimelineSpeedCommand::ChangeTimelineSpeedCommand(Scene3D* scene, TimelineViewModel* viewModel,
                                                       QString targetId, float oldSpeed, float newSpeed)
    : SceneCommand(scene, viewModel), m_targetId(std::move(targetId)), m_oldSpeed(oldSpeed), m_newSpeed(newSpeed) {
    if (scene) {
        m_originalTimeline = scene->timeline();
        m_originalScenes = scene->scenes();
    }
}

QString ChangeTimelineSpeedCommand::description() const {
    return QStringLiteral("Change timeline speed for segment ") + m_targetId + QStringLiteral(" from ") +
           decimalText(m_oldSpeed) + QStringLiteral("x to ") + decimalText(m_newSpeed) + QStringLiteral("x");
}

void ChangeTimelineSpeedCommand::execute() {
    if (Scene3D* scene = this->scene())
        scene->changeTimelineSpeed(m_targetId, m_newSpeed);
    updateDuration(viewModel(), true);
}

void ChangeTimelineSpeedCommand::undo() {
    restoreTable(scene(), viewModel(), m_originalTimeline, m_originalScenes);
}

// --- CutTimelineCommand ---------------------------------------------------------------------

CutTimelineCommand::CutTimelineCommand(Scene3D* scene, TimelineViewModel* viewModel, QString targetId,
                                       double cutTime, TimelineGroup originalSegment)
    : SceneCommand(scene, viewModel), m_targetId(std::move(targetId)), m_cutTime(cutTime),
      m_originalSegment(std::move(originalSegment)) {}

QString CutTimelineCommand::description() const {
    return QStringLiteral("Cut timeline at time ") + decimalText(m_cutTime);
}

void CutTimelineCommand::execute() {
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    if (!m_halves)
        m_halves = makeCutHalves({m_originalSegment}, m_cutTime);
    const auto ids = m_halves ? scene->cutTimelineSegment(m_targetId, m_halves->first, m_halves->second)
                              : std::nullopt;
    if (ids) {
        std::tie(m_firstSegmentId, m_secondSegmentId) = *ids;
        printTrace(QStringLiteral("Timeline cut executed successfully"));
    } else {
        printTrace(QStringLiteral("Failed to execute timeline cut"));
    }
    updateDuration(viewModel(), false);
}

void CutTimelineCommand::undo() {
    Scene3D* scene = this->scene();
    if (!scene || m_firstSegmentId.isEmpty() || m_secondSegmentId.isEmpty()) {
        printTrace(QStringLiteral("Cannot undo: missing segment IDs"));
        return;
    }
    const bool undone = scene->undoTimelineCut(m_firstSegmentId, m_secondSegmentId, m_originalSegment);
    printTrace(undone ? QStringLiteral("Timeline cut undone successfully")
                      : QStringLiteral("Failed to undo timeline cut"));
    updateDuration(viewModel(), false);
}

// --- MergeTimelineSegmentsCommand -----------------------------------------------------------

MergeTimelineSegmentsCommand::MergeTimelineSegmentsCommand(Scene3D* scene, TimelineViewModel* viewModel,
                                                           QString firstId, QString secondId,
                                                           TimelineGroup mergedSegment,
                                                           TimelineGroup originalFirstSegment,
                                                           TimelineGroup originalSecondSegment)
    : SceneCommand(scene, viewModel), m_firstId(std::move(firstId)), m_secondId(std::move(secondId)),
      m_mergedSegment(std::move(mergedSegment)), m_originalFirstSegment(std::move(originalFirstSegment)),
      m_originalSecondSegment(std::move(originalSecondSegment)) {}

QString MergeTimelineSegmentsCommand::description() const {
    return QStringLiteral("Merge timeline segments ") + m_firstId + QStringLiteral(" and ") + m_secondId;
}

void MergeTimelineSegmentsCommand::execute() {
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    QList<TimelineGroup> timeline = scene->timeline();
    const auto first = firstIndexOfId(timeline, m_firstId);
    const auto second = firstIndexOfId(timeline, m_secondId);
    if (!first || !second || *first == *second) {
        // Merging with a segment that is gone would invent footage or drop some.
        printTrace(QStringLiteral("Failed to merge timeline segments: segment not found"));
        return;
    }
    timeline.removeAt(std::max(*first, *second));
    timeline.removeAt(std::min(*first, *second));
    timeline.insert(std::min(*first, *second), m_mergedSegment);
    sortByStartTime(timeline);
    scene->setTimeline(timeline);
    m_mergedSegmentId = m_mergedSegment.id;
    updateDuration(viewModel(), false);
    scene->refreshView();
    printTrace(QStringLiteral("Timeline segments merged successfully"));
}

void MergeTimelineSegmentsCommand::undo() {
    if (m_mergedSegmentId.isEmpty()) {
        printTrace(QStringLiteral("Cannot undo merge: missing merged segment ID"));
        return;
    }
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    QList<TimelineGroup> timeline = scene->timeline();
    const auto merged = firstIndexOfId(timeline, m_mergedSegmentId);
    if (!merged) {
        printTrace(QStringLiteral("Failed to undo merge: merged segment not found"));
        return;
    }
    timeline.removeAt(*merged);
    timeline.insert(*merged, m_originalSecondSegment);
    timeline.insert(*merged, m_originalFirstSegment);
    sortByStartTime(timeline);
    scene->setTimeline(timeline);
    updateDuration(viewModel(), false);
    scene->refreshView();
    printTrace(QStringLiteral("Timeline merge undone successfully"));
}

} // namespace qv

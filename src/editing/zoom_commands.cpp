#include "editing/zoom_commands.h"

#include "base/decimal_text.h"
#include "scene/scene3d.h"

#include <algorithm>

namespace qv {
namespace {

QString indexText(qsizetype index) {
    return QString::number(index);
}

// Removes the first block with `id` and answers it as it was, for a redo to put back.
std::optional<TimelineZoomGroup> takeScene(Scene3D& scene, const QString& id) {
    const QList<TimelineZoomGroup> blocks = scene.scenes();
    const auto index = firstIndexOfId(blocks, id);
    if (!index)
        return std::nullopt;
    scene.removeScene(*index);
    return blocks[*index];
}

} // namespace

// --- AddSceneCommand ------------------------------------------------------------------------

AddSceneCommand::AddSceneCommand(Scene3D* scene, TimelineViewModel* viewModel, double startTime,
                                 double minTimeInterval, float zoom)
    : SceneCommand(scene, viewModel), m_startTime(startTime), m_minTimeInterval(minTimeInterval), m_zoom(zoom) {}

QString AddSceneCommand::description() const {
    return QStringLiteral("Add scene at time ") + decimalText(m_startTime);
}

// The block exists when execute returns, so an undo right after it finds it. Adding schedules
// the camera path, whose installation tells the timeline.
void AddSceneCommand::execute() {
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    if (m_undoneScene)
        scene->insertScene(*m_undoneScene);
    else
        m_sceneId = scene->addScene(m_startTime, m_zoom, m_minTimeInterval);
}

void AddSceneCommand::undo() {
    Scene3D* scene = this->scene();
    if (!scene || m_sceneId.isEmpty())
        return;
    if (auto taken = takeScene(*scene, m_sceneId)) {
        m_undoneScene = std::move(taken);
        notifyViewModel();
    }
}

// --- RemoveSceneCommand ---------------------------------------------------------------------

RemoveSceneCommand::RemoveSceneCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index,
                                       TimelineZoomGroup removedScene)
    : SceneCommand(scene, viewModel), m_index(index), m_removedScene(std::move(removedScene)) {}

QString RemoveSceneCommand::description() const {
    return QStringLiteral("Remove scene at index ") + indexText(m_index);
}

void RemoveSceneCommand::execute() {
    if (Scene3D* scene = this->scene())
        scene->removeScene(m_index);
    redrawScene();
    notifyViewModel();
}

void RemoveSceneCommand::undo() {
    if (Scene3D* scene = this->scene())
        scene->insertScene(m_removedScene);
    redrawScene();
    notifyViewModel();
}

// --- ToggleSceneDisabledCommand -------------------------------------------------------------

ToggleSceneDisabledCommand::ToggleSceneDisabledCommand(Scene3D* scene, TimelineViewModel* viewModel,
                                                       qsizetype index, bool newValue, bool oldValue)
    : BlockValueCommand(scene, viewModel, index, oldValue, newValue) {}

QString ToggleSceneDisabledCommand::description() const {
    return (newValue() ? QStringLiteral("Disable scene at index ") : QStringLiteral("Enable scene at index ")) +
           indexText(index());
}

void ToggleSceneDisabledCommand::apply(const bool& disabled) {
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    const QList<TimelineZoomGroup> blocks = scene->scenes();
    if (contains(blocks, index()) && blocks[index()].isDisabled != disabled)
        scene->toggleSceneDisabled(index());
    refreshAfterChange();
}

// --- UpdateSceneZoomCommand -----------------------------------------------------------------

UpdateSceneZoomCommand::UpdateSceneZoomCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index,
                                               float oldZoom, float newZoom)
    : BlockValueCommand(scene, viewModel, index, oldZoom, newZoom) {}

QString UpdateSceneZoomCommand::description() const {
    return fromToText(QStringLiteral("Update scene at index ") + indexText(index()) + QStringLiteral(" zoom from "),
                      QStringLiteral(" to "));
}

void UpdateSceneZoomCommand::apply(const float& zoom) {
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    scene->updateSceneZoom(index(), zoom);
    redrawScene();
    notifyViewModel();
}

// --- ToggleAllScenesDisabledCommand ---------------------------------------------------------

ToggleAllScenesDisabledCommand::ToggleAllScenesDisabledCommand(Scene3D* scene, TimelineViewModel* viewModel,
                                                               QList<bool> oldDisabledStates, bool newGlobalState)
    : SceneCommand(scene, viewModel), m_oldDisabledStates(std::move(oldDisabledStates)),
      m_newGlobalState(newGlobalState) {}

QString ToggleAllScenesDisabledCommand::description() const {
    return m_newGlobalState ? QStringLiteral("Disable all scenes") : QStringLiteral("Enable all scenes");
}

void ToggleAllScenesDisabledCommand::execute() {
    if (Scene3D* scene = this->scene())
        scene->setAllScenesDisabled(m_newGlobalState);
    notifyViewModel();
}

void ToggleAllScenesDisabledCommand::undo() {
    if (Scene3D* scene = this->scene()) {
        QList<TimelineZoomGroup> blocks = scene->scenes();
        const qsizetype count = std::min(blocks.size(), m_oldDisabledStates.size());
        for (qsizetype i = 0; i < count; ++i)
            blocks[i].isDisabled = m_oldDisabledStates[i];
        scene->setScenes(blocks);
    }
    notifyViewModel();
}

// --- UpdateSceneEndCommand ------------------------------------------------------------------

UpdateSceneEndCommand::UpdateSceneEndCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index,
                                             double oldStartTime, double oldEndTime, double newStartTime,
                                             double newEndTime)
    : BlockValueCommand(scene, viewModel, index, {oldStartTime, oldEndTime}, {newStartTime, newEndTime}) {}

QString UpdateSceneEndCommand::description() const {
    return QStringLiteral("Update scene at index ") + indexText(index());
}

void UpdateSceneEndCommand::apply(const BlockTimes& times) {
    if (Scene3D* scene = this->scene())
        scene->updateSceneTimes(index(), times.startTime, times.endTime);
    notifyViewModel();
}

// --- UpdateSceneIsManualCommand -------------------------------------------------------------

UpdateSceneIsManualCommand::UpdateSceneIsManualCommand(std::shared_ptr<Scene3D> scene, TimelineViewModel* viewModel,
                                                       qsizetype index, bool oldIsManual, bool newIsManual)
    : BlockValueCommand(std::move(scene), viewModel, index, oldIsManual, newIsManual) {}

QString UpdateSceneIsManualCommand::description() const {
    return QStringLiteral("Set scene at index ") + indexText(index()) + QStringLiteral(" to ") +
           (newValue() ? QStringLiteral("manual") : QStringLiteral("auto")) + QStringLiteral(" zoom mode");
}

void UpdateSceneIsManualCommand::apply(const bool& isManual) {
    scene()->updateSceneIsManual(index(), isManual);
    redrawScene();
    notifyViewModel();
}

// --- UpdateSceneCenterCommand ---------------------------------------------------------------

UpdateSceneCenterCommand::UpdateSceneCenterCommand(std::shared_ptr<Scene3D> scene, TimelineViewModel* viewModel,
                                                   qsizetype index, std::optional<QPointF> oldCenter,
                                                   QPointF newCenter)
    : BlockValueCommand(std::move(scene), viewModel, index, oldCenter, newCenter) {}

QString UpdateSceneCenterCommand::description() const {
    return QStringLiteral("更新场景 ") + indexText(index()) + QStringLiteral(" 的缩放中心点");
}

void UpdateSceneCenterCommand::apply(const std::optional<QPointF>& center) {
    scene()->updateSceneCenter(index(), center);
    redrawScene();
    notifyViewModel();
}

// --- DuplicateSceneCommand ------------------------------------------------------------------

DuplicateSceneCommand::DuplicateSceneCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype originalIndex,
                                             double duplicateStartTime, double duplicateEndTime)
    : SceneCommand(scene, viewModel), m_originalIndex(originalIndex), m_duplicateStartTime(duplicateStartTime),
      m_duplicateEndTime(duplicateEndTime) {}

QString DuplicateSceneCommand::description() const {
    return QStringLiteral("Duplicate scene at index ") + indexText(m_originalIndex);
}

void DuplicateSceneCommand::execute() {
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    if (m_undoneScene) {
        scene->insertScene(*m_undoneScene);
    } else {
        const QList<TimelineZoomGroup> blocks = scene->scenes();
        if (!contains(blocks, m_originalIndex))
            return;
        m_duplicatedSceneId = scene->addScene(m_duplicateStartTime, blocks[m_originalIndex].zoom,
                                              m_duplicateEndTime - m_duplicateStartTime);
    }
    notifyViewModel();
}

void DuplicateSceneCommand::undo() {
    Scene3D* scene = this->scene();
    if (!scene || m_duplicatedSceneId.isEmpty())
        return;
    if (auto taken = takeScene(*scene, m_duplicatedSceneId)) {
        m_undoneScene = std::move(taken);
        notifyViewModel();
    }
}

// --- ApplyZoomToAllCommand ------------------------------------------------------------------

ApplyZoomToAllCommand::ApplyZoomToAllCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype sourceIndex,
                                             float newZoom, QList<float> oldZooms)
    : SceneCommand(scene, viewModel), m_sourceIndex(sourceIndex), m_newZoom(newZoom), m_oldZooms(std::move(oldZooms)) {}

QString ApplyZoomToAllCommand::description() const {
    return QStringLiteral("Apply zoom ") + decimalText(m_newZoom) + QStringLiteral(" to all scenes");
}

void ApplyZoomToAllCommand::execute() {
    if (Scene3D* scene = this->scene()) {
        const qsizetype count = scene->scenes().size();
        for (qsizetype i = 0; i < count; ++i) {
            if (i != m_sourceIndex)
                scene->updateSceneZoom(i, m_newZoom);
        }
        scene->refreshView();
    }
    notifyViewModel();
}

void ApplyZoomToAllCommand::undo() {
    if (Scene3D* scene = this->scene()) {
        const qsizetype count = std::min(scene->scenes().size(), m_oldZooms.size());
        for (qsizetype i = 0; i < count; ++i)
            scene->updateSceneZoom(i, m_oldZooms[i]);
        scene->refreshView();
    }
    notifyViewModel();
}

// --- RemoveAllZoomRangesCommand -------------------------------------------------------------

RemoveAllZoomRangesCommand::RemoveAllZoomRangesCommand(Scene3D* scene, TimelineViewModel* viewModel,
                                                       QList<TimelineZoomGroup> oldScenes)
    : SceneCommand(scene, viewModel), m_oldScenes(std::move(oldScenes)) {}

QString RemoveAllZoomRangesCommand::description() const {
    return QStringLiteral("Remove all zoom ranges");
}

void RemoveAllZoomRangesCommand::store(const QList<TimelineZoomGroup>& blocks) {
    if (Scene3D* scene = this->scene())
        scene->setScenes(blocks);
    redrawScene();
    notifyViewModel();
}

// --- CutZoomRangeCommand --------------------------------------------------------------------

CutZoomRangeCommand::CutZoomRangeCommand(Scene3D* scene, TimelineViewModel* viewModel, QString targetId,
                                         double cutTime, TimelineZoomGroup originalZoomRange)
    : SceneCommand(scene, viewModel), m_targetId(std::move(targetId)), m_cutTime(cutTime),
      m_originalZoomRange(std::move(originalZoomRange)) {}

QString CutZoomRangeCommand::description() const {
    return QStringLiteral("Cut zoom range at time ") + decimalText(m_cutTime);
}

void CutZoomRangeCommand::execute() {
    // Empty ids until a first execute succeeded: the scene then makes fresh ones.
    TimelineZoomGroup first = m_originalZoomRange;
    first.endTime = m_cutTime;
    first.id = m_firstZoomRangeId;
    TimelineZoomGroup second = m_originalZoomRange;
    second.startTime = m_cutTime;
    second.id = m_secondZoomRangeId;
    std::optional<std::pair<QString, QString>> ids;
    if (Scene3D* scene = this->scene())
        ids = scene->cutZoomRange(m_targetId, first, second);
    if (ids) {
        std::tie(m_firstZoomRangeId, m_secondZoomRangeId) = *ids;
        printTrace(QStringLiteral("Zoom range cut executed successfully"));
    } else {
        printTrace(QStringLiteral("Failed to execute zoom range cut"));
    }
    redrawScene();
    notifyViewModel();
}

void CutZoomRangeCommand::undo() {
    if (m_firstZoomRangeId.isEmpty() || m_secondZoomRangeId.isEmpty()) {
        printTrace(QStringLiteral("Cannot undo zoom range cut: missing zoom range IDs"));
        return;
    }
    Scene3D* scene = this->scene();
    const bool undone = scene && scene->undoCutZoomRange(m_firstZoomRangeId, m_secondZoomRangeId, m_originalZoomRange);
    printTrace(undone ? QStringLiteral("Zoom range cut undone successfully")
                      : QStringLiteral("Failed to undo zoom range cut"));
    redrawScene();
    notifyViewModel();
}

} // namespace qv

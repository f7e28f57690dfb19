#include "editing/layout_commands.h"

#include "base/decimal_text.h"
#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"

#include <algorithm>

namespace qv {
namespace {

// Removes the first block with `id` and answers it as it was, for a redo to put back.
std::optional<LayoutGroup> takeLayoutById(Scene3D* scene, const QString& id) {
    if (!scene || id.isEmpty())
        return std::nullopt;
    const QList<LayoutGroup> groups = scene->layoutGroups();
    const auto index = firstIndexOfId(groups, id);
    if (!index)
        return std::nullopt;
    scene->removeLayoutGroup(*index);
    return groups[*index];
}

} // namespace

// --- AddLayoutCommand -----------------------------------------------------------------------

AddLayoutCommand::AddLayoutCommand(Scene3D* scene, TimelineViewModel* viewModel, double startTime,
                                   double minTimeInterval, LayoutGroupType type)
    : SceneCommand(scene, viewModel), m_startTime(startTime), m_minTimeInterval(minTimeInterval), m_type(type) {}

QString AddLayoutCommand::description() const {
    return QStringLiteral("Add layout at time ") + decimalText(m_startTime);
}

void AddLayoutCommand::execute() {
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    if (m_undoneLayout)
        scene->insertLayoutGroup(*m_undoneLayout);
    else
        m_layoutId = scene->addLayoutGroup(m_startTime, m_minTimeInterval, m_type);
    notifyViewModel();
}

void AddLayoutCommand::undo() {
    if (auto taken = takeLayoutById(scene(), m_layoutId)) {
        m_undoneLayout = std::move(taken);
        notifyViewModel();
    }
}

// --- UpdateLayoutEndCommand -----------------------------------------------------------------

UpdateLayoutEndCommand::UpdateLayoutEndCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index,
                                               double oldStartTime, double oldEndTime, double newStartTime,
                                               double newEndTime)
    : BlockValueCommand(scene, viewModel, index, {oldStartTime, oldEndTime}, {newStartTime, newEndTime}) {}

QString UpdateLayoutEndCommand::description() const {
    return QStringLiteral("Update layout at index %1 time from (%2, %3) to (%4, %5)")
        .arg(index())
        .arg(decimalText(oldValue().startTime), decimalText(oldValue().endTime), decimalText(newValue().startTime),
             decimalText(newValue().endTime));
}

void UpdateLayoutEndCommand::apply(const BlockTimes& times) {
    if (Scene3D* scene = this->scene())
        scene->updateLayoutGroupTimes(index(), times.startTime, times.endTime);
    notifyViewModel();
}

// --- UpdateLayoutTypeCommand ----------------------------------------------------------------

UpdateLayoutTypeCommand::UpdateLayoutTypeCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index,
                                                 LayoutGroupType oldType, LayoutGroupType newType)
    : BlockValueCommand(scene, viewModel, index, oldType, newType) {}

QString UpdateLayoutTypeCommand::description() const {
    return QStringLiteral("Update layout type at index %1 from %2 to %3")
        .arg(index())
        .arg(layoutGroupTypeNames.text(oldValue()), layoutGroupTypeNames.text(newValue()));
}

void UpdateLayoutTypeCommand::apply(const LayoutGroupType& type) {
    if (Scene3D* scene = this->scene())
        scene->updateLayoutType(index(), type);
    queueRefreshAtPlayhead();
}

// --- RemoveLayoutCommand --------------------------------------------------------------------

RemoveLayoutCommand::RemoveLayoutCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index,
                                         LayoutGroup removedLayout)
    : SceneCommand(scene, viewModel), m_index(index), m_removedLayout(std::move(removedLayout)) {}

QString RemoveLayoutCommand::description() const {
    return QStringLiteral("Remove layout at index ") + QString::number(m_index);
}

void RemoveLayoutCommand::execute() {
    if (Scene3D* scene = this->scene())
        scene->removeLayoutGroup(m_index);
    redrawScene();
    notifyViewModel();
}

// Back at its old place; when the list has shrunk by other means since, at its end.
void RemoveLayoutCommand::undo() {
    if (Scene3D* scene = this->scene()) {
        QList<LayoutGroup> groups = scene->layoutGroups();
        groups.insert(std::clamp<qsizetype>(m_index, 0, groups.size()), m_removedLayout);
        scene->setLayoutGroups(groups);
    }
    redrawScene();
    notifyViewModel();
}

// --- DuplicateLayoutCommand -----------------------------------------------------------------

DuplicateLayoutCommand::DuplicateLayoutCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype originalIndex,
                                               double duplicateStartTime, double duplicateEndTime,
                                               LayoutGroup originalLayout)
    : SceneCommand(scene, viewModel), m_originalIndex(originalIndex), m_duplicateStartTime(duplicateStartTime),
      m_duplicateEndTime(duplicateEndTime), m_originalLayout(std::move(originalLayout)) {}

QString DuplicateLayoutCommand::description() const {
    return QStringLiteral("Duplicate layout at index ") + QString::number(m_originalIndex);
}

void DuplicateLayoutCommand::execute() {
    Scene3D* scene = this->scene();
    if (!scene)
        return;
    if (m_undoneLayout)
        scene->insertLayoutGroup(*m_undoneLayout);
    else
        m_duplicatedLayoutId = scene->addLayoutGroup(
            m_duplicateStartTime, m_duplicateEndTime - m_duplicateStartTime, m_originalLayout.layoutType);
    notifyViewModel();
}

void DuplicateLayoutCommand::undo() {
    if (auto taken = takeLayoutById(scene(), m_duplicatedLayoutId)) {
        m_undoneLayout = std::move(taken);
        notifyViewModel();
    }
}

// --- ToggleLayoutDisabledCommand ------------------------------------------------------------

ToggleLayoutDisabledCommand::ToggleLayoutDisabledCommand(Scene3D* scene, TimelineViewModel* viewModel,
                                                         qsizetype index, bool oldValue, bool newValue)
    : BlockValueCommand(scene, viewModel, index, oldValue, newValue) {}

QString ToggleLayoutDisabledCommand::description() const {
    return (newValue() ? QStringLiteral("Disable layout at index ") : QStringLiteral("Enable layout at index ")) +
           QString::number(index());
}

void ToggleLayoutDisabledCommand::apply(const bool& disabled) {
    if (Scene3D* scene = this->scene())
        scene->toggleLayoutGroupDisabled(index(), disabled);
    refreshAfterChange();
}

// --- UpdateLayoutCameraConfigCommand --------------------------------------------------------

UpdateLayoutCameraConfigCommand::UpdateLayoutCameraConfigCommand(Scene3D* scene, TimelineViewModel* viewModel,
                                                                 qsizetype index, UserCameraConfigPtr oldConfig,
                                                                 UserCameraConfigPtr newConfig)
    : BlockValueCommand(scene, viewModel, index, std::move(oldConfig), std::move(newConfig)) {}

QString UpdateLayoutCameraConfigCommand::description() const {
    return QStringLiteral("保存摄像头配置到布局块 ") + QString::number(index());
}

void UpdateLayoutCameraConfigCommand::undo() {
    printTrace(QStringLiteral("Undo update layout camera config"));
    BlockValueCommand::undo();
}

void UpdateLayoutCameraConfigCommand::apply(const UserCameraConfigPtr& config) {
    if (Scene3D* scene = this->scene())
        scene->updateLayoutCameraConfig(index(), config);
    queueRefreshAtPlayhead();
    notifyViewModel();
}

// --- ClearSelectionCommand ------------------------------------------------------------------

ClearSelectionCommand::ClearSelectionCommand(TimelineViewModel* viewModel, QString oldZoomGroupId,
                                             QString oldLayoutGroupId, QString oldVideoGroupId)
    : SceneCommand(nullptr, viewModel), m_oldZoomGroupId(std::move(oldZoomGroupId)),
      m_oldLayoutGroupId(std::move(oldLayoutGroupId)), m_oldVideoGroupId(std::move(oldVideoGroupId)) {}

QString ClearSelectionCommand::description() const {
    return QStringLiteral("Clear selection");
}

void ClearSelectionCommand::execute() {
    printTrace(QStringLiteral("Execute clear selection"));
    select({}, {}, {});
}

void ClearSelectionCommand::undo() {
    printTrace(QStringLiteral("Undo clear selection"));
    select(m_oldZoomGroupId, m_oldLayoutGroupId, m_oldVideoGroupId);
}

void ClearSelectionCommand::select(const QString& zoomGroupId, const QString& layoutGroupId,
                                   const QString& videoGroupId) {
    TimelineViewModel* model = viewModel();
    if (!model)
        return;
    model->setSelectedZoomGroupId(zoomGroupId);
    model->setSelectedLayoutGroupId(layoutGroupId);
    model->setSelectedVideoGroupId(videoGroupId);
    notifyViewModel();
}

} // namespace qv

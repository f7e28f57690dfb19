#pragma once

#include "editing/edit_command.h"
#include "editing/value_command.h"
#include "project/layout_group.h"

#include <optional>

namespace qv {

// Commands on the layout blocks (the scene's `layoutGroups`, sorted by start) and on the
// timeline's selection. Blocks addressed by index rely on an unchanged order, as for zoom
// blocks; an index outside the list changes nothing.

// Adds a block [startTime, startTime + minTimeInterval] of layout `type` that shares the
// scene's saved camera configuration; undo removes that block by its id and a redo puts the same
// block back.
class AddLayoutCommand final : public SceneCommand {
public:
    AddLayoutCommand(Scene3D* scene, TimelineViewModel* viewModel, double startTime, double minTimeInterval,
                     LayoutGroupType type);
    QString description() const override;
    void execute() override;
    void undo() override;
    const QString& layoutId() const { return m_layoutId; }

private:
    double m_startTime;
    double m_minTimeInterval;
    LayoutGroupType m_type;
    QString m_layoutId;
    std::optional<LayoutGroup> m_undoneLayout;
};

// The end of a block's move or resize: the times before and after the gesture.
class UpdateLayoutEndCommand final : public BlockValueCommand<BlockTimes> {
public:
    UpdateLayoutEndCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index, double oldStartTime,
                           double oldEndTime, double newStartTime, double newEndTime);
    QString description() const override;

private:
    void apply(const BlockTimes& times) override;
};

class UpdateLayoutTypeCommand final : public BlockValueCommand<LayoutGroupType> {
public:
    UpdateLayoutTypeCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index, LayoutGroupType oldType,
                            LayoutGroupType newType);
    QString description() const override;

private:
    void apply(const LayoutGroupType& type) override;
};

// Removes the block at `index`; undo puts it back at that index with its id, flags and
// camera configuration.
class RemoveLayoutCommand final : public SceneCommand {
public:
    RemoveLayoutCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index, LayoutGroup removedLayout);
    QString description() const override;
    void execute() override;
    void undo() override;

private:
    qsizetype m_index;
    LayoutGroup m_removedLayout;
};

// A block of the original's layout type over [duplicateStartTime, duplicateEndTime]; it
// shows the scene's saved camera configuration, not the original's.
class DuplicateLayoutCommand final : public SceneCommand {
public:
    DuplicateLayoutCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype originalIndex,
                           double duplicateStartTime, double duplicateEndTime, LayoutGroup originalLayout);
    QString description() const override;
    void execute() override;
    void undo() override;
    const QString& duplicatedLayoutId() const { return m_duplicatedLayoutId; }

private:
    qsizetype m_originalIndex;
    double m_duplicateStartTime;
    double m_duplicateEndTime;
    LayoutGroup m_originalLayout;
    QString m_duplicatedLayoutId;
    std::optional<LayoutGroup> m_undoneLayout;
};

class ToggleLayoutDisabledCommand final : public BlockValueCommand<bool, RefreshableCommand> {
public:
    ToggleLayoutDisabledCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index, bool oldValue,
                                bool newValue);
    QString description() const override;

private:
    void apply(const bool& disabled) override;
};

// Gives the block another camera configuration object (the panel edits a copy).
class UpdateLayoutCameraConfigCommand final : public BlockValueCommand<UserCameraConfigPtr> {
public:
    UpdateLayoutCameraConfigCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index,
                                    UserCameraConfigPtr oldConfig, UserCameraConfigPtr newConfig);
    QString description() const override;
    void undo() override;

private:
    void apply(const UserCameraConfigPtr& config) override;
};

// Clears the three selection ids of the timeline; undo selects again what was selected.
// Holds only the view model.
class ClearSelectionCommand final : public SceneCommand {
public:
    ClearSelectionCommand(TimelineViewModel* viewModel, QString oldZoomGroupId, QString oldLayoutGroupId,
                          QString oldVideoGroupId);
    QString description() const override;
    void execute() override;
    void undo() override;

private:
    void select(const QString& zoomGroupId, const QString& layoutGroupId, const QString& videoGroupId);

    QString m_oldZoomGroupId;
    QString m_oldLayoutGroupId;
    QString m_oldVideoGroupId;
};

} // namespace qv

#pragma once

#include "editing/edit_command.h"
#include "editing/value_command.h"
#include "project/timeline_zoom_group.h"

#include <QList>
#include <QPointF>

#include <memory>
#include <optional>

namespace qv {

// Commands on the zoom blocks (the scene's `scenes`, sorted by start). Blocks addressed by
// index rely on the list having the same order at undo and redo as when built, which holds
// while every change goes through the history; an index outside the list changes nothing.

// Adds a block [startTime, startTime + minTimeInterval] at `zoom`, at once; undo removes that
// block by its id. A redo puts back the block the undo took, id included, so that later
// commands naming it find it again on their redo.
class AddSceneCommand final : public SceneCommand {
public:
    AddSceneCommand(Scene3D* scene, TimelineViewModel* viewModel, double startTime, double minTimeInterval,
                    float zoom);
    QString description() const override;
    void execute() override;
    void undo() override;
    const QString& sceneId() const { return m_sceneId; }

private:
    double m_startTime;
    double m_minTimeInterval;
    float m_zoom;
    QString m_sceneId; // empty until executed
    std::optional<TimelineZoomGroup> m_undoneScene;
};

// Removes the block at `index`; undo puts the removed block back whole (id, flags, focus point).
class RemoveSceneCommand final : public SceneCommand {
public:
    RemoveSceneCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index,
                       TimelineZoomGroup removedScene);
    QString description() const override;
    void execute() override;
    void undo() override;

private:
    qsizetype m_index;
    TimelineZoomGroup m_removedScene;
};

class ToggleSceneDisabledCommand final : public BlockValueCommand<bool, RefreshableCommand> {
public:
    ToggleSceneDisabledCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index, bool newValue,
                               bool oldValue);
    QString description() const override;

private:
    void apply(const bool& disabled) override;
};

class UpdateSceneZoomCommand final : public BlockValueCommand<float> {
public:
    UpdateSceneZoomCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index, float oldZoom,
                           float newZoom);
    QString description() const override;

private:
    void apply(const float& zoom) override;
};

// Enables or disables every block; undo restores each block's own state.
class ToggleAllScenesDisabledCommand final : public SceneCommand {
public:
    ToggleAllScenesDisabledCommand(Scene3D* scene, TimelineViewModel* viewModel, QList<bool> oldDisabledStates,
                                   bool newGlobalState);
    QString description() const override;
    void execute() override;
    void undo() override;

private:
    QList<bool> m_oldDisabledStates;
    bool m_newGlobalState;
};

// The end of a block's move or resize: the times before and after the gesture.
class UpdateSceneEndCommand final : public BlockValueCommand<BlockTimes> {
public:
    UpdateSceneEndCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype index, double oldStartTime,
                          double oldEndTime, double newStartTime, double newEndTime);
    QString description() const override;

private:
    void apply(const BlockTimes& times) override;
};

// Holds the scene strongly.
class UpdateSceneIsManualCommand final : public BlockValueCommand<bool> {
public:
    UpdateSceneIsManualCommand(std::shared_ptr<Scene3D> scene, TimelineViewModel* viewModel, qsizetype index,
                               bool oldIsManual, bool newIsManual);
    QString description() const override;

private:
    void apply(const bool& isManual) override;
};

// The manual focus point, in pixels of the recorded video. A block's first point is undone to
// no point at all. Holds the scene strongly.
class UpdateSceneCenterCommand final : public BlockValueCommand<std::optional<QPointF>> {
public:
    UpdateSceneCenterCommand(std::shared_ptr<Scene3D> scene, TimelineViewModel* viewModel, qsizetype index,
                             std::optional<QPointF> oldCenter, QPointF newCenter);
    QString description() const override;

private:
    void apply(const std::optional<QPointF>& center) override;
};

// A copy of the block's zoom factor (only that: enabled, automatic, no focus point) over
// [duplicateStartTime, duplicateEndTime]. A redo puts back the copy the undo took, id included.
class DuplicateSceneCommand final : public SceneCommand {
public:
    DuplicateSceneCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype originalIndex,
                          double duplicateStartTime, double duplicateEndTime);
    QString description() const override;
    void execute() override;
    void undo() override;
    const QString& duplicatedSceneId() const { return m_duplicatedSceneId; }

private:
    qsizetype m_originalIndex;
    double m_duplicateStartTime;
    double m_duplicateEndTime;
    QString m_duplicatedSceneId;
    std::optional<TimelineZoomGroup> m_undoneScene;
};

// Gives every block the zoom factor of block `sourceIndex`; undo restores each one's own.
class ApplyZoomToAllCommand final : public SceneCommand {
public:
    ApplyZoomToAllCommand(Scene3D* scene, TimelineViewModel* viewModel, qsizetype sourceIndex, float newZoom,
                          QList<float> oldZooms);
    QString description() const override;
    void execute() override;
    void undo() override;

private:
    qsizetype m_sourceIndex;
    float m_newZoom;
    QList<float> m_oldZooms;
};

class RemoveAllZoomRangesCommand final : public SceneCommand {
public:
    RemoveAllZoomRangesCommand(Scene3D* scene, TimelineViewModel* viewModel, QList<TimelineZoomGroup> oldScenes);
    QString description() const override;
    void execute() override { store({}); }
    void undo() override { store(m_oldScenes); }

private:
    void store(const QList<TimelineZoomGroup>& blocks);

    QList<TimelineZoomGroup> m_oldScenes;
};

// Splits the block `targetId` at `cutTime` into two blocks with its zoom, flags and focus
// point; undo puts the original block back, id included. A redo makes the halves with the ids
// of the first execute, so that later commands naming a half find it again on their redo.
class CutZoomRangeCommand final : public SceneCommand {
public:
    CutZoomRangeCommand(Scene3D* scene, TimelineViewModel* viewModel, QString targetId, double cutTime,
                        TimelineZoomGroup originalZoomRange);
    QString description() const override;
    void execute() override;
    void undo() override;
    const QString& firstZoomRangeId() const { return m_firstZoomRangeId; }
    const QString& secondZoomRangeId() const { return m_secondZoomRangeId; }

private:
    QString m_targetId;
    double m_cutTime;
    TimelineZoomGroup m_originalZoomRange;
    QString m_firstZoomRangeId;
    QString m_secondZoomRangeId;
};

} // namespace qv

#pragma once

#include "editing/edit_command.h"
#include "project/segment_table.h"
#include "project/timeline_group.h"
#include "project/timeline_zoom_group.h"

#include <QList>

namespace qv {

// Commands on the segment table (the scene's `timeline`). The table operations themselves
// (moving later segments, remapping zoom blocks, rebuilding audio and cursor data) are the
// scene's; these commands keep what undo needs and bring the timeline's duration up to date.

// Takes a segment out of the edited video (newValue true; false changes nothing). Undo puts
// back the segment table and the zoom blocks as they were when the command was built.
class ToggleTimelineSkipCommand final : public SceneCommand {
public:
    ToggleTimelineSkipCommand(Scene3D* scene, TimelineViewModel* viewModel, QString targetId, bool newValue,
                              bool oldValue);
    QString description() const override;
    void execute() override;
    void undo() override;

private:
    QString m_targetId;
    bool m_newValue;
    bool m_oldValue;
    QList<TimelineGroup> m_originalTimeline;
    QList<TimelineZoomGroup> m_originalScenes;
};

// Plays a segment at another speed; undo as for the skip.
class ChangeTimelineSpeedCommand final : public SceneCommand {
public:
    ChangeTimelineSpeedCommand(Scene3D* scene, TimelineViewModel* viewModel, QString targetId, float oldSpeed,
                               float newSpeed);
    QString description() const override;
    void execute() override;
    void undo() override;

private:
    QString m_targetId;
    float m_oldSpeed;
    float m_newSpeed;
    QList<TimelineGroup> m_originalTimeline;
    QList<TimelineZoomGroup> m_originalScenes;
};

// Cuts `originalSegment` at timeline time `cutTime` into two halves with fresh ids (the
// recording split in proportion); undo puts the segment back. A redo brings back the same
// halves, ids included, so that later commands naming a half find it again on their redo.
class CutTimelineCommand final : public SceneCommand {
public:
    CutTimelineCommand(Scene3D* scene, TimelineViewModel* viewModel, QString targetId, double cutTime,
                       TimelineGroup originalSegment);
    QString description() const override;
    void execute() override;
    void undo() override;
    const QString& firstSegmentId() const { return m_firstSegmentId; }
    const QString& secondSegmentId() const { return m_secondSegmentId; }

private:
    QString m_targetId;
    double m_cutTime;
    TimelineGroup m_originalSegment;
    std::optional<SegmentCut> m_halves; // made at the first execute
    QString m_firstSegmentId;
    QString m_secondSegmentId;
};

// Replaces two adjacent segments by `mergedSegment` (built by the caller, carrying the earlier
// segment's id); refused when either segment is not in the table. Undo puts both back.
class MergeTimelineSegmentsCommand final : public SceneCommand {
public:
    MergeTimelineSegmentsCommand(Scene3D* scene, TimelineViewModel* viewModel, QString firstId, QString secondId,
                                 TimelineGroup mergedSegment, TimelineGroup originalFirstSegment,
                                 TimelineGroup originalSecondSegment);
    QString description() const override;
    void execute() override;
    void undo() override;
    const QString& mergedSegmentId() const { return m_mergedSegmentId; }

private:
    QString m_firstId;
    QString m_secondId;
    TimelineGroup m_mergedSegment;
    TimelineGroup m_originalFirstSegment;
    TimelineGroup m_originalSecondSegment;
    QString m_mergedSegmentId;
};

} // namespace qv

#pragma once

#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_layout.h"

namespace qv {

class TimelineViewModel;

// One press on a zoom or layout block (its bar or an edge handle) that may become a move or a
// resize. Positions are the pointer's in content points; every step computes from the times
// captured when the drag began plus the pointer's whole sideways travel since the press, so
// nothing accumulates. The scene follows live; the release records exactly one command, whose undo
// returns the block to where the drag began.
class BlockDrag {
public:
    enum class Kind { Move, ResizeLeft, ResizeRight };

    BlockDrag(TimelineViewModel& model, const TimelineLayout::Block& block, Kind kind, QPointF press);

    // The pointer at a point: once it lies dragThreshold points from the press, in any
    // direction, the drag begins (the block is selected and the view model marks an operation
    // in progress) and the block follows the pointer's x.
    void moveTo(QPointF point);
    // The release at a point: ends the drag and records its command; a press that never became
    // a drag changes nothing and returns false.
    bool finish(QPointF point);
    // Ends a drag without recording (the view goes away): the block returns to its start.
    void cancel();

    bool isDragging() const { return m_isDragging; }
    Kind kind() const { return m_kind; }
    TrackType track() const { return m_track; }
    qsizetype index() const { return m_index; }

private:
    timeline::Span spanAt(double x) const;
    void traceResizeLookup() const;
    void apply(const timeline::Span& span);

    TimelineViewModel& m_model;
    TrackType m_track;
    qsizetype m_index;
    Kind m_kind;
    QPointF m_press;
    double m_previousEndTime;
    double m_nextStartTime;
    bool m_isDragging = false;
    timeline::Span m_captured; // the block's times when the drag began
};

} // namespace qv

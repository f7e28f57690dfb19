#include "ui/timeline/block_drag.h"

#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"

#include <QLineF>

#include <cstdio>

namespace qv {

using namespace timeline;

BlockDrag::BlockDrag(TimelineViewModel& model, const TimelineLayout::Block& block, Kind kind, QPointF press)
    : m_model(model), m_track(block.track), m_index(block.index), m_kind(kind), m_press(press),
      m_previousEndTime(block.previousEndTime), m_nextStartTime(block.nextStartTime),
      m_captured(block.startTime, block.endTime) {}

// Developer trace of the edge handles: one line per look-up of the resized block.
void BlockDrag::traceResizeLookup() const {
    if (m_kind == Kind::Move)
        return;
    std::printf("sceneType: %s\n", m_track == TrackType::Zoom ? "zoom" : "layout");
    std::fflush(stdout);
}

Span BlockDrag::spanAt(double x) const {
    const double pointsPerSecond = m_model.scale() * pointsPerSecondAtScaleOne;
    const double delta = pointsPerSecond > 0 ? (x - m_press.x()) / pointsPerSecond : 0;
    switch (m_kind) {
    case Kind::Move:
        return clampMove(m_captured, delta, m_previousEndTime, m_nextStartTime);
    case Kind::ResizeLeft:
        return clampResize(m_captured, true, m_captured.first + delta, m_previousEndTime,
                           m_captured.second - handleEdgeMargin);
    case Kind::ResizeRight:
        return clampResize(m_captured, false, m_captured.second + delta, m_captured.first + handleEdgeMargin,
                           m_nextStartTime);
    }
    return m_captured;
}

void BlockDrag::apply(const Span& span) {
    const auto scene = m_model.scene();
    if (!scene)
        return;
    if (m_track == TrackType::Zoom)
        scene->updateSceneTimes(m_index, span.first, span.second);
    else
        scene->updateLayoutGroupTimes(m_index, span.first, span.second);
    emit m_model.changed();
}

void BlockDrag::moveTo(QPointF point) {
    if (!m_isDragging) {
        if (QLineF(m_press, point).length() < dragThreshold)
            return;
        m_isDragging = true;
        m_model.select(m_index, m_track);
        m_model.setIsOperationInProgress(true);
        traceResizeLookup();
        // The live block, in case the scene changed since the layout was taken.
        if (const auto scene = m_model.scene()) {
            if (m_track == TrackType::Zoom && contains(scene->scenes(), m_index))
                m_captured = {scene->scenes()[m_index].startTime, scene->scenes()[m_index].endTime};
            else if (m_track == TrackType::Layout && contains(scene->layoutGroups(), m_index))
                m_captured = {scene->layoutGroups()[m_index].startTime, scene->layoutGroups()[m_index].endTime};
        }
    }
    traceResizeLookup();
    apply(spanAt(point.x()));
}

bool BlockDrag::finish(QPointF point) {
    if (!m_isDragging)
        return false;
    m_isDragging = false;
    m_model.setIsOperationInProgress(false);
    const Span span = spanAt(point.x());
    if (m_track == TrackType::Zoom)
        m_model.updateSceneEnd(m_index, m_captured.first, m_captured.second, span.first, span.second);
    else
        m_model.updateLayoutEnd(m_index, m_captured.first, m_captured.second, span.first, span.second);
    emit m_model.changed();
    return true;
}

void BlockDrag::cancel() {
    if (!m_isDragging)
        return;
    m_isDragging = false;
    m_model.setIsOperationInProgress(false);
    apply(m_captured);
}

} // namespace qv

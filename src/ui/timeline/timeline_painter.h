#pragma once

#include "ui/timeline/timeline_layout.h"

#include <QRectF>

#include <optional>

class QPainter;

namespace qv {

class TimelineViewModel;

// The block a click would make, as it stands while it follows the pointer.
struct GhostBlock {
    TrackType track = TrackType::None;
    double startTime = 0;
    // How far it has faded and grown in (0 … 1).
    double visibility = 0;
};

// What the painter needs beyond the layout: the view's own pointer state.
struct TimelinePaintState {
    PlayHeadType activePlayHead = PlayHeadType::Main;
    double previewTime = 0;
    std::optional<GhostBlock> ghost;
    bool cuttingMode = false;
    // The handle under the pointer, drawn highlighted.
    const TimelineLayout::Block* hoveredHandleBlock = nullptr;
    bool hoveredHandleIsLeft = false;
    // The visible part of the content (for the empty-track hint).
    double visibleLeft = 0;
    double visibleWidth = 0;
};

// How a layout block of a kind is labelled: its localisation key and its symbol.
struct LayoutMode {
    const char* key;
    const char* symbol;
};
LayoutMode layoutMode(LayoutGroupType type);

// Draws the ruler, the tracks with their blocks and the playheads, in content coordinates,
// touching only what lies within `exposed`.
void paintTimeline(QPainter& painter, const TimelineLayout& layout, const TimelineViewModel& model,
                   const TimelinePaintState& state, const QRectF& exposed);

} // namespace qv

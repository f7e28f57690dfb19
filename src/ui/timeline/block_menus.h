#pragma once

#include "project/layout_group.h"
#include "project/timeline_group.h"
#include "project/timeline_zoom_group.h"

class QMenu;
class QWidget;

namespace qv {

class TimelineViewModel;

// The context menus of the timeline's blocks, built from a copy of the block and its index as
// they were drawn. Every entry turns into one undoable edit; entries that cannot apply are
// disabled, not hidden. Each action's objectName is its localisation key (or value label),
// each value item carries its value as data and, when it is the block's current value, the
// check mark and the property currentValueProperty set to true. The caller owns the menu.
QMenu* makeZoomBlockMenu(TimelineViewModel& model, const TimelineZoomGroup& block, qsizetype index,
                         QWidget* parent = nullptr);
QMenu* makeVideoBlockMenu(TimelineViewModel& model, const TimelineGroup& segment, qsizetype index,
                          QWidget* parent = nullptr);
QMenu* makeLayoutBlockMenu(TimelineViewModel& model, const LayoutGroup& group, qsizetype index,
                           QWidget* parent = nullptr);

inline constexpr char currentValueProperty[] = "isCurrentValue";

// The fixed values the menus offer.
inline constexpr float zoomLevels[] = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f, 2.4f, 2.6f, 3.0f};
inline constexpr float speedLevels[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f,
                                        2.5f,  3.0f, 4.0f,  5.0f, 6.0f,  8.0f, 10.0f};
inline constexpr float volumeLevels[] = {0.0f, 0.1f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f,
                                         0.6f, 0.7f, 0.75f, 0.8f, 0.9f, 1.0f};

} // namespace qv

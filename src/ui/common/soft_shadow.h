#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

#include <optional>

class QPainter;

namespace qv {

// A soft shadow of a shape, filled or stroked with `pen`: its alpha blurred by a gaussian whose
// deviation is `radius` points, in `colour`, moved by `offset`. It reaches about three radii
// beyond the shape; the painter's device needs room there.
void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const std::optional<QPen>& pen, const QColor& colour,
                     double radius, QPointF offset);

// The shadow a floating panel of ours casts where a compositing manager shows translucent
// windows: black at 0.3, 2 points soft, 1 point down. The panel's window keeps this much room
// around the panel for it (three deviations of the blur and the offset).
inline constexpr int panelShadowMargin = 8;
void paintPanelShadow(QPainter& painter, const QPainterPath& panel);

} // namespace qv

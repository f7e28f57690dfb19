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

} // namespace qv

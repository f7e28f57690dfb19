#pragma once

#include <QRectF>

class QPainter;

namespace qv {

// Where the keyboard is, in the controls that draw themselves: a ring in NamedColor::focusRing(),
// a colour no control's own border, fill or selection uses, so the focus shows on a selected
// control as on any other.
constexpr double focusRingWidth = 2;

// Strokes the ring just inside `rect` (its outer edge on the rectangle's), with corners of
// `radius` at that outer edge.
void paintFocusRing(QPainter& painter, const QRectF& rect, double radius);

} // namespace qv

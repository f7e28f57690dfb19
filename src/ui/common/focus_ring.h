#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace qv {

// Where the keyboard is, in the controls that draw themselves: a ring in NamedColor::focusRing(),
// a colour no control's own border, fill or selection uses, so the focus shows on a selected
// control as on any other.
constexpr double focusRingWidth = 2;

// Strokes the ring just inside `rect` (its outer edge on the rectangle's), with corners of
// `radius` at that outer edge.
void paintFocusRing(QPainter& painter, const QRectF& rect, double radius);

// The same ring on buttons a style sheet draws: the rule that colours the border of `selector`
// ("QPushButton#grantButton") while it has the focus. Their own rule gives them a 2-pixel border
// (transparent where they show none), so the focus changes no size.
QString focusRingStyleSheet(const QString& selector);

} // namespace qv

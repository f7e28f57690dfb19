#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>

namespace qv {

// The eight handles of an area selection, and none.
enum class AreaResizeHandle { none, topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

// The geometry of the area selection, kept apart from the widgets so tests read it without
// painting. Every rectangle and point here is in the selection's own space: points of the
// display, origin at its bottom-left corner, y growing upwards (x, y of a QRectF are its minimum
// corner; y + height is the top edge). The widgets convert Qt's y-down positions once, with
// fromTopLeft()/toTopLeft().
namespace AreaGeometry {

inline constexpr double handleSize = 10;
inline constexpr double minimumEdge = 20;

// The handles in hit-testing and drawing order.
const std::array<AreaResizeHandle, 8>& handles();
QPointF handlePoint(const QRectF& selection, AreaResizeHandle handle);
// The first handle whose 10 × 10 square, centred on its point, holds the point.
AreaResizeHandle handleAt(const std::optional<QRectF>& selection, QPointF point);

// One step of a handle drag by the pointer's movement `delta`, optionally locked to a
// width ÷ height ratio. Edges never get shorter than 20 points, nor than `minimum` (which a
// locked ratio's other edge needs too; the edges the handle does not move stay); not limited
// to the display.
QRectF resized(const QRectF& selection, AreaResizeHandle handle, QPointF delta, std::optional<double> ratio,
               double minimum = 0);
// The same step kept on the display (`bounds`): an edge that would leave it stops at the
// display's edge, as the capture records no more than the display. `taken` is the part of
// `delta` the step went; the rest is the pointer's way past the edge, which the pointer goes
// back before the edge follows it again.
struct BoundedResize {
    QRectF selection;
    QPointF taken;
};
BoundedResize resizedWithin(const QRectF& selection, AreaResizeHandle handle, QPointF delta,
                            std::optional<double> ratio, double minimum, QSizeF bounds);
// The selection on the display: cut to its size, then moved inside it.
QRectF keptWithin(const QRectF& selection, QSizeF bounds);
// The selection moved by `offset`, kept inside `bounds` (the view's size).
QRectF moved(const QRectF& selection, QPointF offset, QSizeF bounds);
// A new selection drawn from `anchor` to `point`, optionally locked to a ratio, at least
// `minimum` points on each edge (grown away from the anchor), kept inside `bounds`.
QRectF drawn(QPointF anchor, QPointF point, std::optional<double> ratio, QSizeF bounds, double minimum = 0);
// The size grown to at least `minimum` on each edge; a locked ratio grows both edges together.
QSizeF atLeast(QSizeF size, double minimum, std::optional<double> ratio);
// The size a typed width × height takes for a selection whose origin is `origin`, on a display
// of `displaySize`: cut to what fits right of and above the origin, keeping the ratio.
QSizeF fittedSize(QPointF origin, QSizeF requested, QSizeF displaySize, std::optional<double> ratio);
// Where the area control bar of `barSize` goes for `selection`: centred below it, else above
// it, else inside it, and always 10 points inside `visibleFrame` horizontally. All y-up, in
// one space.
QPointF barOrigin(const QRectF& selection, QSizeF barSize, const QRectF& visibleFrame);
// The area handed to the recording: the selection in whole points, as large as the bar shows
// it, cut to the display; none when nothing of it lies on the display.
std::optional<QRectF> recordedArea(const QRectF& selection, QSizeF displaySize);

// Between Qt's top-left-origin, y-down rectangles and the selection's y-up ones, within a
// space of the given height. The same formula converts both ways.
QRectF fromTopLeft(const QRectF& rectangle, double height);
QRectF toTopLeft(const QRectF& rectangle, double height);
QPointF fromTopLeft(QPointF point, double height);

} // namespace AreaGeometry
} // namespace qv

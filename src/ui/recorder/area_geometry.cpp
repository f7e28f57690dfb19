#include "ui/recorder/area_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv::AreaGeometry {

const std::array<AreaResizeHandle, 8>& handles() {
    static const std::array<AreaResizeHandle, 8> all{
        AreaResizeHandle::topLeft,     AreaResizeHandle::top,    AreaResizeHandle::topRight,
        AreaResizeHandle::right,       AreaResizeHandle::bottomRight, AreaResizeHandle::bottom,
        AreaResizeHandle::bottomLeft,  AreaResizeHandle::left};
    return all;
}

QPointF handlePoint(const QRectF& r, AreaResizeHandle handle) {
    const double minX = r.x(), maxX = r.x() + r.width(), midX = r.x() + r.width() / 2;
    const double minY = r.y(), maxY = r.y() + r.height(), midY = r.y() + r.height() / 2;
    switch (handle) {
    case AreaResizeHandle::topLeft: return {minX, maxY};
    case AreaResizeHandle::top: return {midX, maxY};
    case AreaResizeHandle::topRight: return {maxX, maxY};
    case AreaResizeHandle::right: return {maxX, midY};
    case AreaResizeHandle::bottomRight: return {maxX, minY};
    case AreaResizeHandle::bottom: return {midX, minY};
    case AreaResizeHandle::bottomLeft: return {minX, minY};
    case AreaResizeHandle::left: return {minX, midY};
    case AreaResizeHandle::none: break;
    }
    return {};
}

AreaResizeHandle handleAt(const std::optional<QRectF>& selection, QPointF point) {
    if (!selection)
        return AreaResizeHandle::none;
    for (AreaResizeHandle handle : handles()) {
        const QPointF centre = handlePoint(*selection, handle);
        if (std::abs(point.x() - centre.x()) <= handleSize / 2 && std::abs(point.y() - centre.y()) <= handleSize / 2)
            return handle;
    }
    return AreaResizeHandle::none;
}

namespace {

QRectF resizedStep(const QRectF& r, AreaResizeHandle handle, QPointF delta, std::optional<double> ratio) {
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const double dx = delta.x(), dy = delta.y();
    const double m = minimumEdge;
    // x' and y' follow the edge that moves, but never past the far edge less the minimum.
    const auto leftEdge = [&](double newWidth) { return std::min(r.x() + dx, r.x() + newWidth - m); };
    const auto bottomEdge = [&](double newHeight) { return std::min(r.y() + dy, r.y() + newHeight - m); };
    if (!ratio) {
        switch (handle) {
        case AreaResizeHandle::topLeft:
            x = std::min(r.x() + dx, r.x() + r.width() - m);
            w = std::max(r.width() - dx, m);
            h = std::max(r.height() + dy, m);
            break;
        case AreaResizeHandle::top: h = std::max(r.height() + dy, m); break;
        case AreaResizeHandle::topRight:
            w = std::max(r.width() + dx, m);
            h = std::max(r.height() + dy, m);
            break;
        case AreaResizeHandle::right: w = std::max(r.width() + dx, m); break;
        case AreaResizeHandle::bottomRight:
            h = std::max(r.height() - dy, m);
            w = std::max(r.width() + dx, m);
            y = bottomEdge(h);
            break;
        case AreaResizeHandle::bottom:
            h = std::max(r.height() - dy, m);
            y = bottomEdge(h);
            break;
        case AreaResizeHandle::bottomLeft:
            h = std::max(r.height() - dy, m);
            y = bottomEdge(h);
            w = std::max(r.width() - dx, m);
            x = leftEdge(w);
            break;
        case AreaResizeHandle::left:
            w = std::max(r.width() - dx, m);
            x = leftEdge(w);
            break;
        case AreaResizeHandle::none: break;
        }
        return {x, y, w, h};
    }
    const double k = *ratio;
    switch (handle) {
    case AreaResizeHandle::topLeft:
        w = std::max(r.width() - dx, m);
        h = w / k;
        x = leftEdge(w);
        break;
    case AreaResizeHandle::top:
        h = std::max(r.height() + dy, m);
        w = h * k;
        break;
    case AreaResizeHandle::topRight:
    case AreaResizeHandle::right:
        w = std::max(r.width() + dx, m);
        h = w / k;
        break;
    case AreaResizeHandle::bottomRight:
        w = std::max(r.width() + dx, m);
        h = w / k;
        y = bottomEdge(h);
        break;
    case AreaResizeHandle::bottom:
        h = std::max(r.height() - dy, m);
        w = h * k;
        y = bottomEdge(h);
        break;
    case AreaResizeHandle::bottomLeft:
        w = std::max(r.width() - dx, m);
        h = w / k;
        x = leftEdge(w);
        y = bottomEdge(h);
        break;
    case AreaResizeHandle::left:
        w = std::max(r.width() - dx, m);
        h = w / k;
        x = leftEdge(w);
        break;
    case AreaResizeHandle::none: break;
    }
    return {x, y, w, h};
}

} // namespace

QRectF resized(const QRectF& r, AreaResizeHandle handle, QPointF delta, std::optional<double> ratio, double minimum) {
    const QRectF step = resizedStep(r, handle, delta, ratio);
    if (step.width() >= minimum && step.height() >= minimum)
        return step;
    const QSizeF grown = atLeast(step.size(), minimum, ratio);
    double x = step.x(), y = step.y();
    // A handle that moves the left or the bottom edge keeps the right or the top one.
    if (handle == AreaResizeHandle::topLeft || handle == AreaResizeHandle::left || handle == AreaResizeHandle::bottomLeft)
        x = step.x() + step.width() - grown.width();
    if (handle == AreaResizeHandle::bottomLeft || handle == AreaResizeHandle::bottom || handle == AreaResizeHandle::bottomRight)
        y = step.y() + step.height() - grown.height();
    return {x, y, grown.width(), grown.height()};
}

BoundedResize resizedWithin(const QRectF& r, AreaResizeHandle handle, QPointF delta, std::optional<double> ratio,
                            double minimum, QSizeF bounds) {
    const double width = bounds.width(), height = bounds.height();
    const auto fits = [&](const QRectF& s) {
        return s.left() >= 0 && s.top() >= 0 && s.right() <= width && s.bottom() <= height;
    };
    const QRectF whole = resized(r, handle, delta, ratio, minimum);
    if (fits(whole))
        return {whole, delta};
    const QRectF still = resized(r, handle, {}, ratio, minimum);
    if (!ratio || !fits(still)) {
        // Without a ratio each edge follows its own axis: the edge past the display stops at it
        // and the pointer's way beyond is not taken. (y grows upwards: QRectF's top() is the
        // bottom edge.)
        const auto past = [](double low, double high, double size) {
            return std::pair{std::max(0.0, -low), std::max(0.0, high - size)};
        };
        const auto [pastLeft, pastRight] = past(whole.left(), whole.right(), width);
        const auto [pastBottom, pastTop] = past(whole.top(), whole.bottom(), height);
        return {whole.adjusted(pastLeft, pastBottom, -pastRight, -pastTop),
                delta + QPointF(pastLeft - pastRight, pastBottom - pastTop)};
    }
    // A locked ratio ties both edges to one movement: go the longest part of it that fits.
    // Every edge moves monotonically with the part, so halving finds it.
    double fitting = 0, leaving = 1;
    for (int step = 0; step < 60; ++step) {
        const double part = (fitting + leaving) / 2;
        (fits(resized(r, handle, delta * part, ratio, minimum)) ? fitting : leaving) = part;
    }
    QRectF s = resized(r, handle, delta * fitting, ratio, minimum);
    // The edge that stopped lies on the display's edge, not a rounding error inside it.
    constexpr double near = 1e-6;
    if (s.left() < near)
        s.moveLeft(0);
    if (s.top() < near)
        s.moveTop(0);
    if (width - s.right() < near)
        s.setRight(width);
    if (height - s.bottom() < near)
        s.setBottom(height);
    return {s, delta * fitting};
}

QRectF keptWithin(const QRectF& r, QSizeF bounds) {
    const QRectF cut(r.topLeft(), QSizeF(std::min(r.width(), bounds.width()), std::min(r.height(), bounds.height())));
    return moved(cut, {}, bounds);
}

QRectF moved(const QRectF& r, QPointF offset, QSizeF bounds) {
    const double x = std::min(std::max(r.x() + offset.x(), 0.0), bounds.width() - r.width());
    const double y = std::min(std::max(r.y() + offset.y(), 0.0), bounds.height() - r.height());
    return {x, y, r.width(), r.height()};
}

QSizeF atLeast(QSizeF size, double minimum, std::optional<double> ratio) {
    if (!ratio)
        return {std::max(size.width(), minimum), std::max(size.height(), minimum)};
    const double w = std::max(size.width(), 1e-9), h = std::max(size.height(), 1e-9);
    const double grow = std::max({1.0, minimum / w, minimum / h});
    return {w * grow, h * grow};
}

QRectF drawn(QPointF anchor, QPointF p, std::optional<double> ratio, QSizeF bounds, double minimum) {
    QPointF origin(std::min(p.x(), anchor.x()), std::min(p.y(), anchor.y()));
    double w = std::abs(p.x() - anchor.x());
    double h = std::abs(p.y() - anchor.y());
    if (ratio) {
        if (w > h)
            h = w / *ratio;
        else
            w = h * *ratio;
    }
    if (w < minimum || h < minimum) {
        const QSizeF grown = atLeast({w, h}, minimum, ratio);
        w = grown.width();
        h = grown.height();
        // The anchor stays a corner: the selection grows towards the pointer.
        if (p.x() < anchor.x())
            origin.setX(anchor.x() - w);
        if (p.y() < anchor.y())
            origin.setY(anchor.y() - h);
    }
    const double x = std::max(std::min(origin.x(), bounds.width() - w), 0.0);
    const double y = std::max(std::min(origin.y(), bounds.height() - h), 0.0);
    w = std::min(w, bounds.width() - x);
    h = std::min(h, bounds.height() - y);
    return {x, y, w, h};
}

QSizeF fittedSize(QPointF origin, QSizeF requested, QSizeF displaySize, std::optional<double> ratio) {
    const double roomX = displaySize.width() - origin.x();
    const double roomY = displaySize.height() - origin.y();
    const double W = requested.width(), H = requested.height();
    if (!ratio)
        return {std::min(roomX, W), std::min(roomY, H)};
    const double k = *ratio;
    if (W <= roomX && W / k <= roomY)
        return {W, W / k};
    if (H * k <= roomX && H <= roomY)
        return {H * k, H};
    const double s = std::min(roomX / W, roomY / H);
    return {s * W, s * H};
}

QPointF barOrigin(const QRectF& selection, QSizeF bar, const QRectF& visible) {
    const double centredX = selection.x() + (selection.width() - bar.width()) / 2;
    const double visibleMaxX = visible.x() + visible.width();
    const double x = std::max(visible.x() + 10, std::min(visibleMaxX - bar.width() - 10, centredX));
    const double below = selection.y() - 10 - bar.height();
    if (visible.y() <= below)
        return {x, below};
    const double above = selection.y() + selection.height() + 10;
    if (above + bar.height() <= visible.y() + visible.height())
        return {x, above};
    return {x, selection.y() + (selection.height() - bar.height()) / 2};
}

std::optional<QRectF> recordedArea(const QRectF& selection, QSizeF displaySize) {
    // The size the bar shows (whole points, truncated) from the nearest whole point: a selection
    // that starts between two points is recorded as large as it said, not a point smaller.
    const QRectF s = selection.normalized();
    const QRectF whole(std::round(s.x()), std::round(s.y()), std::trunc(s.width()), std::trunc(s.height()));
    const QRectF onDisplay = whole.intersected(QRectF(QPointF(0, 0), QSizeF(std::floor(displaySize.width()),
                                                                           std::floor(displaySize.height()))));
    if (onDisplay.width() < 1 || onDisplay.height() < 1)
        return std::nullopt;
    return onDisplay;
}

QRectF fromTopLeft(const QRectF& r, double height) {
    return {r.x(), height - r.y() - r.height(), r.width(), r.height()};
}

QRectF toTopLeft(const QRectF& r, double height) {
    return fromTopLeft(r, height);
}

QPointF fromTopLeft(QPointF point, double height) {
    return {point.x(), height - point.y()};
}

} // namespace qv::AreaGeometry

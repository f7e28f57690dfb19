#include "library/watermark_placement.h"

#include <algorithm>
#include <cmath>

namespace qv {

WatermarkPlacementGeometry::WatermarkPlacementGeometry(double videoAspectRatio, std::optional<QSizeF> imageDimensions)
    : m_aspectRatio(videoAspectRatio), m_imageDimensions(imageDimensions) {}

double WatermarkPlacementGeometry::boxHeightRatio(double a) {
    if (a > 2.0)
        return 0.06;
    if (a > 0.8)
        return 0.05;
    return 0.08; // also for a ratio that is not a number
}

QSizeF WatermarkPlacementGeometry::previewSize() const {
    return {basePreviewHeight * m_aspectRatio, basePreviewHeight};
}

QSizeF WatermarkPlacementGeometry::boxSize() const {
    if (!m_imageDimensions)
        return {0, 0};
    const double height = boxHeightRatio(m_aspectRatio) * basePreviewHeight;
    return {m_imageDimensions->width() / m_imageDimensions->height() * height, height};
}

double WatermarkPlacementGeometry::maxScale() const {
    const QSizeF box = boxSize();
    if (!m_imageDimensions || !(box.width() > 0) || !(box.height() > 0))
        return 5.0;
    const QSizeF preview = previewSize();
    return std::max(minScale, std::min(preview.width() / box.width(), preview.height() / box.height()));
}

QPointF WatermarkPlacementGeometry::cornerOffset(WatermarkCorner corner, double scale) const {
    const QSizeF preview = previewSize();
    const QSizeF box = boxSize() * scale;
    const double marginX = 0.05 * preview.width();
    const double marginY = 0.05 * preview.height();
    const bool left = corner == WatermarkCorner::TopLeft || corner == WatermarkCorner::BottomLeft;
    const bool top = corner == WatermarkCorner::TopLeft || corner == WatermarkCorner::TopRight;
    const double x = left ? box.width() / 2 - preview.width() / 2 + marginX
                          : preview.width() / 2 - box.width() / 2 - marginX;
    const double y = top ? box.height() / 2 - preview.height() / 2 + marginY
                         : preview.height() / 2 - box.height() / 2 - marginY;
    return {x, y};
}

WatermarkPlacementGeometry::Limits WatermarkPlacementGeometry::limits(double scale) const {
    const QSizeF preview = previewSize();
    const QSizeF box = boxSize() * scale;
    return {box.width() / 2 - preview.width() / 2, preview.width() / 2 - box.width() / 2,
            box.height() / 2 - preview.height() / 2, preview.height() / 2 - box.height() / 2};
}

QPointF WatermarkPlacementGeometry::clampOffset(const QPointF& offset, double scale) const {
    const Limits l = limits(scale);
    return {std::max(std::min(offset.x(), l.upperX), l.lowerX), std::max(std::min(offset.y(), l.upperY), l.lowerY)};
}

bool WatermarkPlacementGeometry::isNearEdge(const QPointF& offset, double scale) const {
    const Limits l = limits(scale);
    return std::abs(offset.x() - l.lowerX) < 10 || std::abs(offset.x() - l.upperX) < 10 ||
           std::abs(offset.y() - l.lowerY) < 10 || std::abs(offset.y() - l.upperY) < 10;
}

QPointF WatermarkPlacementGeometry::normalizedCentre(const QPointF& offset) const {
    const QSizeF preview = previewSize();
    return {(offset.x() + preview.width() / 2) / preview.width(), (offset.y() + preview.height() / 2) / preview.height()};
}

QPointF WatermarkPlacementGeometry::offsetForCentre(const QPointF& normalized) const {
    const QSizeF preview = previewSize();
    return {(normalized.x() - 0.5) * preview.width(), (normalized.y() - 0.5) * preview.height()};
}

} // namespace qv

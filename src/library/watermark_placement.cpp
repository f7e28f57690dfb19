#include "library/watermark_placement.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr double minimumWatermarkHeight = 0.03;

// The height at scale 1, before the floor and the frame's limits.
double baseWatermarkHeight(double frameAspect) {
    if (frameAspect > 2.0)
        return 0.06;
    if (frameAspect > 1.3)
        return 0.05;
    if (frameAspect > 0.8)
        return 0.05 * std::min(frameAspect, 1.0);
    return 0.08 * frameAspect;
}

} // namespace

double calculateWatermarkHeight(double frameAspect, double imageAspect, double scale) {
    const double wanted = std::max(baseWatermarkHeight(frameAspect) * scale, minimumWatermarkHeight);
    const double limit = std::clamp(frameAspect / imageAspect, minimumWatermarkHeight, 1.0);
    return std::min(limit, wanted);
}

WatermarkPlacementGeometry::WatermarkPlacementGeometry(double videoAspectRatio, std::optional<QSizeF> imageDimensions)
    : m_aspectRatio(videoAspectRatio), m_imageDimensions(imageDimensions) {}

QSizeF WatermarkPlacementGeometry::previewSize() const {
    return {basePreviewHeight * m_aspectRatio, basePreviewHeight};
}

QSizeF WatermarkPlacementGeometry::boxSize(double scale) const {
    if (!m_imageDimensions)
        return {0, 0};
    const double imageAspect = m_imageDimensions->width() / m_imageDimensions->height();
    const double height = calculateWatermarkHeight(m_aspectRatio, imageAspect, scale) * basePreviewHeight;
    return {imageAspect * height, height};
}

double WatermarkPlacementGeometry::maxScale() const {
    if (!m_imageDimensions)
        return 5.0;
    // The box at scale 1 before the floor: beyond W / w or H / h the frame's limits hold it.
    const double height = baseWatermarkHeight(m_aspectRatio) * basePreviewHeight;
    const double width = m_imageDimensions->width() / m_imageDimensions->height() * height;
    if (!(width > 0) || !(height > 0))
        return 5.0;
    const QSizeF preview = previewSize();
    return std::max(minScale, std::min(preview.width() / width, preview.height() / height));
}

QPointF WatermarkPlacementGeometry::cornerOffset(WatermarkCorner corner, double scale) const {
    const QSizeF preview = previewSize();
    const QSizeF box = boxSize(scale);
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
    const QSizeF box = boxSize(scale);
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

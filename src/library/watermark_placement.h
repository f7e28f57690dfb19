#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace qv {

// The corner buttons of the placement editor, in their order.
enum class WatermarkCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// The height of a watermark drawn on a frame `frameAspect` wide and 1 high: a base height that
// depends on the frame's shape, times the watermark's scale, at least 0.03, and never so large
// that the image would be wider or taller than the frame. The scene draws by it, the placement
// editor shows by it.
double calculateWatermarkHeight(double frameAspect, double imageAspect, double scale);

// The placement editor's geometry: a preview 150 high with the video's aspect ratio, the
// watermark box in it, as large as the video draws it, and offsets of the box's centre from the
// preview's centre (points, y downward). Normalised points are fractions of the frame from its
// top-left corner.
class WatermarkPlacementGeometry {
public:
    static constexpr double basePreviewHeight = 150;
    static constexpr double minScale = 0.5;

    // `imageDimensions`: the watermark's size; nothing when there is no watermark.
    WatermarkPlacementGeometry(double videoAspectRatio, std::optional<QSizeF> imageDimensions);

    QSizeF previewSize() const;
    // The box at `scale`, with the image's proportions: the share of the frame the video gives
    // the watermark. Empty without a watermark.
    QSizeF boxSize(double scale) const;
    // The scale from which the box grows no more (it fills the preview's width or height), at
    // least 0.5; 5 without a usable box.
    double maxScale() const;

    QPointF cornerOffset(WatermarkCorner corner, double scale) const;
    // The offset limited so the scaled box stays inside (upper limit first, then lower).
    QPointF clampOffset(const QPointF& offset, double scale) const;
    // The scaled box is within 10 points of an edge.
    bool isNearEdge(const QPointF& offset, double scale) const;

    QPointF normalizedCentre(const QPointF& offset) const;
    QPointF offsetForCentre(const QPointF& normalized) const;

private:
    struct Limits {
        double lowerX, upperX, lowerY, upperY;
    };
    Limits limits(double scale) const;

    double m_aspectRatio;
    std::optional<QSizeF> m_imageDimensions;
};

} // namespace qv

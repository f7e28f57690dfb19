#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace qv {

// The corner buttons of the placement editor, in their order.
enum class WatermarkCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// The placement editor's geometry: a preview 150 high with the video's aspect ratio, the
// watermark box in it, and offsets of the box's centre from the preview's centre (points,
// y downward). Normalised points are fractions of the frame from its top-left corner.
class WatermarkPlacementGeometry {
public:
    static constexpr double basePreviewHeight = 150;
    static constexpr double minScale = 0.5;

    // `imageDimensions`: the watermark's size; nothing when there is no watermark.
    WatermarkPlacementGeometry(double videoAspectRatio, std::optional<QSizeF> imageDimensions);

    QSizeF previewSize() const;
    // The box at scale 1: a share of the preview's height chosen by the aspect ratio, with the
    // image's proportions. Empty without a watermark.
    QSizeF boxSize() const;
    // The scale at which the box just fits the preview, at least 0.5; 5 without a usable box.
    double maxScale() const;

    QPointF cornerOffset(WatermarkCorner corner, double scale) const;
    // The offset limited so the scaled box stays inside (upper limit first, then lower).
    QPointF clampOffset(const QPointF& offset, double scale) const;
    // The scaled box is within 10 points of an edge.
    bool isNearEdge(const QPointF& offset, double scale) const;

    QPointF normalizedCentre(const QPointF& offset) const;
    QPointF offsetForCentre(const QPointF& normalized) const;

    // The share of the preview's height taken by the box at scale 1.
    static double boxHeightRatio(double videoAspectRatio);

private:
    struct Limits {
        double lowerX, upperX, lowerY, upperY;
    };
    Limits limits(double scale) const;

    double m_aspectRatio;
    std::optional<QSizeF> m_imageDimensions;
};

} // namespace qv

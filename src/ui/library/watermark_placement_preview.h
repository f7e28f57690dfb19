#pragma once

#include "library/watermark_placement.h"

#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

namespace qv {

// The small frame of the placement editor: the video's shape, 150 high, with the watermark's
// thumbnail as a box that can be dragged (after 10 points of movement) and stays inside. Its
// outline turns red near an edge. A new offset glides there (0.2 s, ease-in-out); under the
// pointer the box follows at once. A frame larger than the widget is drawn smaller, whole (the
// widget's height follows its width); offsets and sizes stay in the frame's own points.
class WatermarkPlacementPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int dragThreshold = 10;
    static constexpr int glideMilliseconds = 200;

    explicit WatermarkPlacementPreview(QWidget* parent = nullptr);

    void setGeometryModel(const WatermarkPlacementGeometry& geometry);
    void setThumbnail(const QImage& thumbnail);
    void setPlacement(const QPointF& offset, double scale, double opacity);
    // Puts the box at its offset at once, as for another watermark.
    void finishGlide();

    // The preview frame and the box, in widget coordinates.
    QRectF frameRect() const;
    QRectF boxRect() const;
    const QImage& thumbnail() const { return m_thumbnail; }
    // The offset the box is drawn at while it glides towards the one set.
    QPointF shownOffset() const { return m_shownOffset; }
    QVariantAnimation& glide() { return m_glide; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void offsetDragged(const QPointF& offset); // while the pointer moves
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Widget points per frame point: 1 where the frame fits, less where it would not.
    double displayScale(QSize room) const;
    double displayScale() const { return displayScale(size()); }

    WatermarkPlacementGeometry m_geometry{16.0 / 9.0, std::nullopt};
    QImage m_thumbnail;
    QPointF m_offset;
    QPointF m_shownOffset;
    QVariantAnimation m_glide;
    double m_scale = 1.0;
    double m_opacity = 1.0;
    bool m_pressedOnBox = false;
    bool m_dragging = false;
    QPointF m_pressPoint;
    QPointF m_offsetAtPress;
};

} // namespace qv

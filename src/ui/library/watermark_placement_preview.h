#pragma once

#include "library/watermark_placement.h"

#include <QImage>
#include <QWidget>

namespace qv {

// The small frame of the placement editor: the video's shape, 150 high, with the watermark's
// thumbnail as a box that can be dragged (after 10 points of movement) and stays inside. Its
// outline turns red near an edge.
class WatermarkPlacementPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int dragThreshold = 10;

    explicit WatermarkPlacementPreview(QWidget* parent = nullptr);

    void setGeometryModel(const WatermarkPlacementGeometry& geometry);
    void setThumbnail(const QImage& thumbnail);
    void setPlacement(const QPointF& offset, double scale, double opacity);

    // The preview frame and the box, in widget coordinates.
    QRectF frameRect() const;
    QRectF boxRect() const;
    const QImage& thumbnail() const { return m_thumbnail; }

    QSize sizeHint() const override;

signals:
    void offsetDragged(const QPointF& offset); // while the pointer moves
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WatermarkPlacementGeometry m_geometry{16.0 / 9.0, std::nullopt};
    QImage m_thumbnail;
    QPointF m_offset;
    double m_scale = 1.0;
    double m_opacity = 1.0;
    bool m_pressedOnBox = false;
    bool m_dragging = false;
    QPointF m_pressPoint;
    QPointF m_offsetAtPress;
};

} // namespace qv

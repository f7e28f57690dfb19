#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace qv {

class TimelineViewModel;

// Places the manual focus point of one zoom block on a still of the video at the playhead: a
// 4 × 4 grid, the point as a blue dot with a white crosshair and a readout in video pixels.
// Dragging (from 10 points on) moves the point and the preview follows; the drag records one
// command at its end. Arrow keys move the point by a hundredth, one step each.
class FocusPointCanvas : public QWidget {
    Q_OBJECT

public:
    FocusPointCanvas(TimelineViewModel& model, qsizetype blockIndex, QWidget* parent = nullptr);

    // The picture's rectangle in this widget.
    QRectF canvasRect() const;
    // The normalised point shown: the one under the pointer while dragging, else the block's
    // own, else the middle.
    QPointF currentPoint() const;
    // The readout's two lines.
    QString readoutText() const;
    bool hasSnapshot() const { return !m_snapshot.isNull(); }
    const QImage& snapshot() const { return m_snapshot; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // The still of the video has arrived (or could not be made: hasSnapshot() says).
    void snapshotFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSizeF videoSize() const;
    // Starts a gesture: remembers the point and the block's stored value to restore or undo.
    void beginGesture();
    QPointF normalisedAt(QPointF position) const;
    void moveTo(QPointF normalised);
    void finishDrag(QPointF normalised);
    void requestSnapshot();

    TimelineViewModel& m_model;
    qsizetype m_index;
    QImage m_snapshot;
    QFutureWatcher<QImage> m_snapshotWatcher;
    std::optional<QPointF> m_pressPosition;
    bool m_dragging = false;
    QPointF m_initialPoint;
    std::optional<QPointF> m_initialStored; // the block's own point before the drag (none: never set)
    std::optional<QPointF> m_dragPoint;
};

} // namespace qv

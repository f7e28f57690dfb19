#pragma once

#include "library/custom_watermark.h"
#include "ui/common/accessible_grid.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>

#include <optional>

namespace qv {

class BusyIndicator;

// The watermark library as a grid of 70-point thumbnails with their file names, as many
// columns as fit (at least one). A click selects; the hovered cell shows a delete button; a
// cell dragged onto another moves there (forward: after it, backward: before it).
// Thumbnails are read off the main thread; a cell turns an activity indicator until its
// thumbnail is read (for good when it cannot be). Keys: arrows move the focus, Space or Return
// selects, Delete asks to delete. Assistive tools see the watermarks by their file names.
class WatermarkGrid : public QWidget, public AccessibleGrid {
    Q_OBJECT
public:
    static constexpr int cellSize = 70;
    static constexpr int spacing = 8;
    static constexpr int sidePadding = 4;
    static constexpr int captionHeight = 30;
    static constexpr int captionLineLimit = 2;

    // The caption under a thumbnail: the file name wrapped to the cell's width, at most two
    // lines, the second cut short with an ellipsis when the name goes on.
    static QStringList captionLines(const QString& filename, const QFont& font);
    QFont captionFont() const;

    explicit WatermarkGrid(QWidget* parent = nullptr);

    void setWatermarks(QList<CustomWatermark> watermarks, std::optional<QString> selectedId);
    const QList<CustomWatermark>& watermarks() const { return m_watermarks; }

    // Geometry for a grid `width` wide, shared by painting, hit-testing and tests.
    static int columnCount(int width);
    static QRect cellRect(int index, int width);    // the whole cell: square and caption
    static QRect squareRect(int index, int width);  // the 70 × 70 square
    static QRect deleteButtonRect(int index, int width);
    int indexAt(const QPoint& point) const;
    // The indicator turning over the cell at `index` while its thumbnail is not read; none once it is.
    BusyIndicator* thumbnailIndicator(int index) const;

    // The ids in their new order after moving the entry at `from` onto the one at `to`;
    // nothing when either is out of range or they are equal.
    static std::optional<QStringList> reorderedIds(const QList<CustomWatermark>& watermarks, int from, int to);

    int accessibleCellCount() const override { return int(m_watermarks.size()); }
    QString accessibleCellName(int index) const override { return m_watermarks.value(index).filename; }
    QRect accessibleCellRect(int index) const override { return cellRect(index, width()); }
    bool isAccessibleCellSelected(int index) const override;
    int focusedAccessibleCell() const override { return m_watermarks.isEmpty() ? -1 : m_focusIndex; }
    void pressAccessibleCell(int index) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void watermarkClicked(const QString& id);
    void deleteRequested(const QString& id);
    void reorderRequested(const QStringList& ids);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadThumbnails();
    void placeIndicators();

    QList<CustomWatermark> m_watermarks;
    std::optional<QString> m_selectedId;
    QHash<QString, QImage> m_thumbnails; // by thumbnail path
    QList<BusyIndicator*> m_indicators;  // by cell
    int m_hovered = -1;
    int m_pressed = -1;
    QPoint m_pressPoint;
    bool m_dragging = false;
    int m_dropTarget = -1;
    int m_focusIndex = 0;
};

} // namespace qv

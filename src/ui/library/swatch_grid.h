#pragma once

#include "ui/common/accessible_grid.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

namespace qv {

// A grid of 40-point swatches, four to a row, 8 apart and padded by 4: the cells of the
// background pickers. Each cell paints its own content; the grid clips it to a rounded square,
// strokes the outline (the mark colour when selected) and, for the user's images, draws the
// delete badge. Click, or Space or Return on the focused cell, chooses it. Assistive tools see
// the cells as items of a list, by their names; the grid's owner names the grid.
class SwatchGrid : public QWidget, public AccessibleGrid {
    Q_OBJECT
public:
    static constexpr int cellSize = 40;
    static constexpr int spacing = 8;
    static constexpr int padding = 4;
    static constexpr int columns = 4;
    static constexpr int badgeSize = 14;

    struct Cell {
        std::function<void(QPainter&, const QRectF&)> paint;
        bool selected = false;
        QString toolTip;
        // For assistive tools; the tooltip where there is none.
        QString name = {};
    };

    explicit SwatchGrid(QColor markColor, QColor outlineColor, bool deleteBadges, QWidget* parent = nullptr);

    void setCells(QList<Cell> cells);
    const QList<Cell>& cells() const { return m_cells; }

    // Geometry, shared by painting, hit-testing and tests.
    static int rowCount(int cellCount);
    static QRect cellRect(int index);
    static QRect badgeRect(int index); // top-right corner of the cell, inset 1.5
    static QSize gridSize(int cellCount);
    int indexAt(const QPoint& point) const;

    QSize sizeHint() const override;

    int accessibleCellCount() const override { return int(m_cells.size()); }
    QString accessibleCellName(int index) const override;
    QRect accessibleCellRect(int index) const override { return cellRect(index); }
    bool isAccessibleCellSelected(int index) const override { return m_cells.value(index).selected; }
    int focusedAccessibleCell() const override { return m_cells.isEmpty() ? -1 : m_focusIndex; }
    void pressAccessibleCell(int index) override;

signals:
    void cellActivated(int index);
    void deleteRequested(int index);
    // The focus ring went to the cell, by the keyboard or with the focus itself: a scroll view
    // around the grid brings it into sight.
    void focusedCellShown(const QRect& cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    QColor m_markColor;
    QColor m_outlineColor;
    bool m_deleteBadges;
    QList<Cell> m_cells;
    int m_focusIndex = 0;
};

} // namespace qv

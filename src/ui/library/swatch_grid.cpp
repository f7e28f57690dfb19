#include "ui/library/swatch_grid.h"

#include "ui/common/named_colors.h"
#include "ui/common/own_keys.h"
#include "ui/library/grid_keys.h"
#include "ui/library/library_icons.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace qv {

SwatchGrid::SwatchGrid(QColor markColor, QColor outlineColor, bool deleteBadges, QWidget* parent)
    : QWidget(parent), m_markColor(markColor), m_outlineColor(outlineColor), m_deleteBadges(deleteBadges) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    registerAccessibleGrid();
}

void SwatchGrid::setCells(QList<Cell> cells) {
    m_cells = std::move(cells);
    m_focusIndex = std::clamp(m_focusIndex, 0, std::max(0, int(m_cells.size()) - 1));
    updateGeometry();
    setMinimumHeight(gridSize(int(m_cells.size())).height());
    update();
}

int SwatchGrid::rowCount(int cellCount) {
    return (cellCount + columns - 1) / columns;
}

QRect SwatchGrid::cellRect(int index) {
    const int row = index / columns;
    const int column = index % columns;
    return {padding + column * (cellSize + spacing), padding + row * (cellSize + spacing), cellSize, cellSize};
}

QRect SwatchGrid::badgeRect(int index) {
    const QRect cell = cellRect(index);
    return {cell.right() + 1 - badgeSize - 1, cell.top() + 1, badgeSize, badgeSize};
}

QSize SwatchGrid::gridSize(int cellCount) {
    const int rows = rowCount(cellCount);
    const int height = rows == 0 ? 2 * padding : 2 * padding + rows * cellSize + (rows - 1) * spacing;
    return {2 * padding + columns * cellSize + (columns - 1) * spacing, height};
}

QSize SwatchGrid::sizeHint() const {
    return gridSize(int(m_cells.size()));
}

QString SwatchGrid::accessibleCellName(int index) const {
    const Cell cell = m_cells.value(index);
    return cell.name.isEmpty() ? cell.toolTip : cell.name;
}

void SwatchGrid::pressAccessibleCell(int index) {
    if (index < 0 || index >= m_cells.size())
        return;
    m_focusIndex = index;
    update();
    emit cellActivated(index);
}

int SwatchGrid::indexAt(const QPoint& point) const {
    for (int i = 0; i < m_cells.size(); ++i)
        if (cellRect(i).contains(point))
            return i;
    return -1;
}

void SwatchGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_cells.size(); ++i) {
        const QRectF cell = cellRect(i);
        QPainterPath rounded;
        rounded.addRoundedRect(cell, 8, 8);
        painter.save();
        painter.setClipPath(rounded);
        if (m_cells[i].paint)
            m_cells[i].paint(painter, cell);
        painter.restore();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_cells[i].selected ? m_markColor : m_outlineColor, 2));
        painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 7, 7);
        if (hasFocus() && i == m_focusIndex) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            painter.drawRoundedRect(cell.adjusted(-2, -2, 2, 2), 9, 9);
        }
        if (m_deleteBadges) {
            const QRectF badge = badgeRect(i);
            painter.setPen(Qt::NoPen);
            painter.setBrush(NamedColor::red());
            painter.drawEllipse(badge);
            painter.drawPixmap(badge.adjusted(3, 3, -3, -3).toRect(),
                               librarySymbol(QStringLiteral("xmark"), Qt::white, 8, devicePixelRatioF()));
        }
    }
}

void SwatchGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    const int index = indexAt(point);
    if (index < 0)
        return;
    m_focusIndex = index;
    if (m_deleteBadges && badgeRect(index).adjusted(-2, -2, 2, 2).contains(point))
        emit deleteRequested(index);
    else
        emit cellActivated(index);
    update();
}

void SwatchGrid::keyPressEvent(QKeyEvent* event) {
    if (m_cells.isEmpty())
        return QWidget::keyPressEvent(event);
    const GridKey key = gridKey(event->key(), m_focusIndex, columns, int(m_cells.size()));
    switch (key.action) {
    case GridKey::Action::None: return QWidget::keyPressEvent(event);
    case GridKey::Action::Activate: emit cellActivated(m_focusIndex); return;
    case GridKey::Action::Delete:
        if (m_deleteBadges)
            emit deleteRequested(m_focusIndex);
        return;
    case GridKey::Action::Move:
        m_focusIndex = key.focus;
        update();
        emit focusedCellShown(cellRect(m_focusIndex));
        announceFocusedCell(*this, m_focusIndex);
        return;
    }
}

void SwatchGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Tab into the grid lands on the chosen swatch, as on the checked one of a group of choices.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        for (int i = 0; i < m_cells.size(); ++i)
            if (m_cells[i].selected)
                m_focusIndex = i;
    if (!m_cells.isEmpty()) {
        emit focusedCellShown(cellRect(m_focusIndex));
        announceFocusedCell(*this, m_focusIndex);
    }
}

bool SwatchGrid::event(QEvent* event) {
    if (keepOwnKey(*this, event, [this](int key) {
            return !m_cells.isEmpty() &&
                   gridKey(key, m_focusIndex, columns, int(m_cells.size())).action != GridKey::Action::None;
        }))
        return true;
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = indexAt(help->pos());
        if (index >= 0 && !m_cells[index].toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), m_cells[index].toolTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace qv

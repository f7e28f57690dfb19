#include "ui/sidebar/camera_position_grid.h"

#include "project/localized_text.h"
#include "ui/common/named_colors.h"
#include "ui/common/own_keys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qv {

namespace {
constexpr int gridExtent = 3 * CameraPositionGrid::cellSize + 2 * CameraPositionGrid::spacing;

// The anchors' names, row by row.
constexpr const char* anchorKeys[9] = {"top_left",    "top_center",    "top_right",
                                       "middle_left", "middle_center", "middle_right",
                                       "bottom_left", "bottom_center", "bottom_right"};
} // namespace

CameraPositionGrid::CameraPositionGrid(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    registerAccessibleGrid();
}

QString CameraPositionGrid::accessibleCellName(int index) const {
    return index >= 0 && index < 9 ? localizedText(anchorKeys[index]) : QString();
}

void CameraPositionGrid::pressAccessibleCell(int index) {
    if (index < 0 || index >= 9)
        return;
    m_focusIndex = index;
    update();
    emit positionClicked(CameraPosition::Position(index));
}

void CameraPositionGrid::setCurrent(CameraPosition::Position position) {
    m_current = position;
    m_focusIndex = int(position);
    update();
}

QRect CameraPositionGrid::cellRect(int index) const {
    const int left = (width() - gridExtent) / 2;
    const int row = index / 3;
    const int column = index % 3;
    return {left + column * (cellSize + spacing), inset + row * (cellSize + spacing), cellSize, cellSize};
}

QSize CameraPositionGrid::sizeHint() const {
    return {gridExtent + 2 * inset, gridExtent + 2 * inset};
}

void CameraPositionGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int index = 0; index < 9; ++index) {
        const bool current = index == int(m_current);
        const QColor fill = current ? withAlpha(NamedColor::blue(), 0.8) : withAlpha(NamedColor::gray(), 0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const QRect cell = cellRect(index);
        painter.drawEllipse(cell);
        if (hasFocus() && index == m_focusIndex) {
            painter.setPen(QPen(NamedColor::blue(), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(cell).adjusted(-3, -3, 3, 3));
        }
    }
}

void CameraPositionGrid::mousePressEvent(QMouseEvent* event) {
    for (int index = 0; index < 9; ++index) {
        if (cellRect(index).contains(event->position().toPoint())) {
            m_focusIndex = index;
            emit positionClicked(CameraPosition::Position(index));
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

bool CameraPositionGrid::event(QEvent* event) {
    if (keepOwnKey(*this, event, [](int key) {
            switch (key) {
            case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
            case Qt::Key_Space: case Qt::Key_Return: case Qt::Key_Enter: return true;
            default: return false;
            }
        }))
        return true;
    return QWidget::event(event);
}

void CameraPositionGrid::keyPressEvent(QKeyEvent* event) {
    int row = m_focusIndex / 3;
    int column = m_focusIndex % 3;
    switch (event->key()) {
    case Qt::Key_Left: column = std::max(0, column - 1); break;
    case Qt::Key_Right: column = std::min(2, column + 1); break;
    case Qt::Key_Up: row = std::max(0, row - 1); break;
    case Qt::Key_Down: row = std::min(2, row + 1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: emit positionClicked(CameraPosition::Position(m_focusIndex)); return;
    default: QWidget::keyPressEvent(event); return;
    }
    m_focusIndex = 3 * row + column;
    update();
    announceFocusedCell(*this, m_focusIndex);
}

} // namespace qv

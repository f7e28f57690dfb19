#pragma once

#include "project/camera_position.h"
#include "ui/common/accessible_grid.h"

#include <QWidget>

namespace qv {

// The nine anchors of the camera overlay as a 3 × 3 grid of dots, row by row from the top
// left; the current anchor is blue. Arrow keys move the keyboard focus, Space, Return or Enter
// picks. Assistive tools see the anchors by name; the title beside the grid names it (a buddy).
class CameraPositionGrid : public QWidget, public AccessibleGrid {
    Q_OBJECT

public:
    static constexpr int cellSize = 24;
    static constexpr int spacing = 20;
    static constexpr int inset = 8;

    explicit CameraPositionGrid(QWidget* parent = nullptr);

    void setCurrent(CameraPosition::Position position);
    // The dot of the anchor with index 3 × row + column, in widget coordinates.
    QRect cellRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    int accessibleCellCount() const override { return 9; }
    QString accessibleCellName(int index) const override;
    QRect accessibleCellRect(int index) const override { return cellRect(index); }
    bool isAccessibleCellSelected(int index) const override { return index == int(m_current); }
    int focusedAccessibleCell() const override { return m_focusIndex; }
    void pressAccessibleCell(int index) override;

signals:
    void positionClicked(qv::CameraPosition::Position position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    CameraPosition::Position m_current = CameraPosition::Position::BottomRight;
    int m_focusIndex = 8;
};

} // namespace qv

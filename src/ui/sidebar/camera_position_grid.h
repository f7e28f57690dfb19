#pragma once

#include "project/camera_position.h"

#include <QWidget>

namespace qv {

// The nine anchors of the camera overlay as a 3 × 3 grid of dots, row by row from the top
// left; the current anchor is blue. Arrow keys move the keyboard focus, Return or Enter picks.
class CameraPositionGrid : public QWidget {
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

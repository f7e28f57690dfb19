#pragma once

#include <QPoint>

class QWidget;

namespace qv::test {

// Moves the X server's real pointer with XTest, so a gesture reaches the widget the way a
// user's does (through the window system and Qt's event delivery). Points are in `widget`'s
// coordinates. Returns false when the display offers no XTest.
bool xtestDrag(QWidget& widget, QPoint from, QPoint to);
bool xtestClick(QWidget& widget, QPoint at);

} // namespace qv::test

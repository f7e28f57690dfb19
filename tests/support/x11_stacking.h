#pragma once

#include <QList>

class QWidget;

namespace qv::test {

// The display's windows from the bottom of its stacking order to the top: the window manager's
// _NET_CLIENT_LIST_STACKING, or without one the root window's children.
QList<quint32> stackingOrder();
// Whether `upper` stands above `lower` on the display.
bool standsAbove(QWidget& upper, QWidget& lower);

} // namespace qv::test

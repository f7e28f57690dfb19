#pragma once

#include <QList>

class QWidget;
struct xcb_connection_t;

namespace qv::test {

// The display's windows from the bottom of its stacking order to the top: the window manager's
// _NET_CLIENT_LIST_STACKING, or without one the root window's children.
QList<quint32> stackingOrder();
// The X window that shows the widget now (Qt makes one anew when a window's flags change, and the
// widget's own id may still name the one it dropped).
quint32 nativeWindowOf(QWidget& window);
// Whether `upper` stands above `lower` on the display.
bool standsAbove(QWidget& upper, QWidget& lower);
// The atom of the name on the connection's server, made if it is new; none when the server fails.
quint32 internAtom(xcb_connection_t* connection, const char* name);

} // namespace qv::test

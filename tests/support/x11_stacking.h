#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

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
// Where `local` of the widget is on the display, in its pixels, as the X server has the window
// (a window manager places windows where it likes); the whole window's rectangle there.
std::optional<QPoint> onDisplay(QWidget& widget, QPoint local);
QRect onDisplay(QWidget& window);
// The window stands above `below` on the display, and stays so once the windows have settled.
bool standsAboveAndStays(QWidget& upper, QWidget& below);
// Where the centre of the widget is on the display, once its window has settled there.
std::optional<QPoint> settledCentreOf(QWidget& widget);
// Moves the window so that it covers the point of the display.
bool moveOver(QWidget& window, QPoint target);
// The title the window manager is given for the window: its X window's _NET_WM_NAME (UTF-8), as
// the server holds it now; empty without an X connection.
QString windowNameOnDisplay(QWidget& window);
// The atom of the name on the connection's server, made if it is new; none when the server fails.
quint32 internAtom(xcb_connection_t* connection, const char* name);

} // namespace qv::test

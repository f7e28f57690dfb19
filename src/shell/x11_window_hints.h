#pragma once

#include <QList>
#include <QMargins>

#include <chrono>
#include <optional>

class QWidget;

namespace qv {

// Asks the window manager to show the window on every workspace (_NET_WM_DESKTOP 0xFFFFFFFF).
// Nothing outside X11.
void setOnAllWorkspaces(QWidget* window);

// Asks the window manager to keep the mapped window above normal windows or not
// (_NET_WM_STATE_ABOVE), as Qt does for a window that stays on top, without Qt knowing: it gives
// the state again from the window's flags whenever it maps the window. Nothing without a manager
// or outside X11.
void setKeptAbove(QWidget* window, bool above);

// Asks the window manager not to move or resize the window, as it would on an Alt+drag
// (_MOTIF_WM_HINTS with only the close function), keeping the decorations Qt asked for. Qt writes
// the hints anew whenever the window's flags change: given again after that. Nothing outside X11.
void setFixedInPlace(QWidget* window);

// Keeps `window` above `below` under a window manager, also while `below` fills its display and
// the manager lifts it into its full-screen layer: `window` becomes `below`'s transient
// (WM_TRANSIENT_FOR), which managers keep right above its parent and in the parent's layer. A
// manager takes a parent it does not manage yet for none, so the hint is given again once `below`
// is on screen; `window` is best shown after that, so that it is placed above `below` from the
// start (a window shown already is raised then, which is all there is without a manager). Nothing
// outside X11.
void keepAbove(QWidget* window, QWidget* below);

// The highest of the windows in the display's stacking order (the window manager's
// _NET_CLIENT_LIST_STACKING, else the root window's children); null when none is on the display.
QWidget* topmostOf(const QList<QWidget*>& windows);

// The margins a window manager's frame adds around the window, in the window's device-independent
// pixels (_NET_FRAME_EXTENTS). A manager sets them on the windows it frames and, asked with
// _NET_REQUEST_FRAME_EXTENTS, on a window it has not mapped yet: that answer is waited for at most
// `wait`. Nothing without a manager that gives them, or outside X11.
std::optional<QMargins> frameExtents(QWidget* window, std::chrono::milliseconds wait);

} // namespace qv

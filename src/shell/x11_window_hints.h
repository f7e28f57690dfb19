#pragma once

class QWidget;

namespace qv {

// Asks the window manager to show the window on every workspace (_NET_WM_DESKTOP 0xFFFFFFFF).
// Nothing outside X11.
void setOnAllWorkspaces(QWidget* window);

} // namespace qv

#pragma once

// Internal to the X11 backend.

#include "platform/x11/x11_display_list.h"
#include "platform/x11/xcb_connection.h"

namespace qv::x11 {

// The displays of the connection's screen (see PlatformDisplay); never empty.
QList<PlatformDisplay> readDisplays(const XcbConnection& connection);

} // namespace qv::x11

#pragma once

#include "base/expected.h"

#include <QList>
#include <QRect>
#include <QString>

namespace qv {

// One display (monitor) of the X screen, as a recording can capture it.
struct PlatformDisplay {
    // The RandR monitor name ("DP-1", "HDMI-A-0", "screen" on Xvfb). Qt's xcb platform names
    // its QScreen objects the same way, so `QScreen::name()` of a window's screen finds its
    // display here. Without RandR monitors the whole X screen is the one display, named as Qt
    // names it then: the display name without its screen suffix, a dot and the screen number
    // (":0.0").
    QString id;
    // Position and size in pixels, in root-window coordinates (the top-left of the X screen is
    // (0, 0); y grows downwards). Screen frames and capture areas use these pixels.
    QRect geometry;
    // Refresh rate of the monitor's current mode in Hz; 0 when the server does not tell.
    double refreshRate = 0;
    // Pixels per device-independent point: Xft.dpi / 96 from the X resource database, 1 when
    // the resource is absent. X11 has one value for all monitors; this is what Qt's xcb
    // platform derives its devicePixelRatio from unless QT_SCALE_FACTOR or
    // QT_SCREEN_SCALE_FACTORS override it, so a caller converting Qt window geometry should
    // prefer `QScreen::devicePixelRatio()` of the same screen.
    double scaleFactor = 1;
    // The RandR primary monitor; when none is marked, the first one.
    bool isPrimary = false;

    friend bool operator==(const PlatformDisplay&, const PlatformDisplay&) = default;
};

// Lists the displays of an X server through RandR.
class X11DisplayList {
public:
    // xDisplay: an X display name such as ":0"; empty means $DISPLAY. Fails when the server
    // cannot be reached. The list is in the server's monitor order, never empty on success.
    static Expected<QList<PlatformDisplay>> displays(const QString& xDisplay = {});
};

} // namespace qv

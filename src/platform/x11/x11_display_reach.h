#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// Whether an X server answers at a display, and why not when none does.
enum class X11DisplayReach { reached, unset, refused };

// xDisplay is an X display name such as ":0"; empty means $DISPLAY.
X11DisplayReach reachX11Display(const QString& xDisplay = {});

// The display the toolkit's X11 platform would connect to when started with these arguments (its
// "-display" option, else empty for $DISPLAY), and whether that platform is the only one it
// would try: the "-platform" option, else $QT_QPA_PLATFORM, else X11.
struct ToolkitDisplayChoice {
    bool onlyX11 = true;
    QString xDisplay;
};
ToolkitDisplayChoice toolkitDisplayChoice(const QStringList& arguments);

} // namespace qv

#include "platform/x11/x11_display_reach.h"

#include "platform/x11/xcb_connection.h"

#include <algorithm>

namespace qv {

X11DisplayReach reachX11Display(const QString& xDisplay) {
    if (xDisplay.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return X11DisplayReach::unset;
    return x11::XcbConnection::open(xDisplay) ? X11DisplayReach::reached : X11DisplayReach::refused;
}

ToolkitDisplayChoice toolkitDisplayChoice(const QStringList& arguments) {
    ToolkitDisplayChoice choice;
    QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        // The toolkit takes its options with one dash or two.
        const QString option = arguments[i].startsWith(QLatin1String("--")) ? arguments[i].mid(1) : arguments[i];
        if (option == QLatin1String("-platform"))
            platforms = arguments[i + 1];
        else if (option == QLatin1String("-display"))
            choice.xDisplay = arguments[i + 1];
    }
    // A list is tried in order ("xcb;offscreen"); options follow a colon ("xcb:option").
    const QStringList names = platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    choice.onlyX11 = std::all_of(names.cbegin(), names.cend(), [](const QString& name) {
        return name.section(QLatin1Char(':'), 0, 0).trimmed() == QLatin1String("xcb");
    });
    return choice;
}

} // namespace qv

#include "platform/x11/x11_display_list.h"

#include "platform/x11/randr_monitors.h"

namespace qv {

Expected<QList<PlatformDisplay>> X11DisplayList::displays(const QString& xDisplay) {
    auto connection = x11::XcbConnection::open(xDisplay);
    if (!connection)
        return connection.error();
    return x11::readDisplays(**connection);
}

} // namespace qv

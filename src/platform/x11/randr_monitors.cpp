#include "platform/x11/randr_monitors.h"

#include "base/logging.h"

#include <xcb/randr.h>

#include <QRegularExpression>

namespace qv::x11 {
namespace {

// The Xft.dpi resource of the server's resource database (RESOURCE_MANAGER on the first root),
// which desktops set for their scale.
double resourceScaleFactor(const XcbConnection& connection) {
    xcb_connection_t* c = connection.get();
    const xcb_window_t firstRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        c, xcb_get_property(c, 0, firstRoot, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20), nullptr));
    if (!property || property->format != 8)
        return 1;
    const QString resources = QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(property.get())),
                                                  xcb_get_property_value_length(property.get()));
    static const QRegularExpression dpiLine(QStringLiteral("^Xft\\.dpi:\\s*([0-9.]+)\\s*$"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = dpiLine.match(resources);
    bool ok = false;
    const double dpi = match.hasMatch() ? match.captured(1).toDouble(&ok) : 0;
    return ok && dpi > 0 ? dpi / 96.0 : 1.0;
}

double modeRefreshRate(const xcb_randr_mode_info_t& mode) {
    double lines = mode.vtotal;
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN)
        lines *= 2;
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE)
        lines /= 2;
    return mode.htotal && lines > 0 ? mode.dot_clock / (mode.htotal * lines) : 0;
}

// Refresh rate of the first output of a monitor, through its CRTC's current mode.
double outputRefreshRate(const XcbConnection& connection, xcb_randr_get_screen_resources_current_reply_t* resources,
                         xcb_randr_output_t output) {
    xcb_connection_t* c = connection.get();
    XcbReply<xcb_randr_get_output_info_reply_t> outputInfo(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, output, resources->config_timestamp), nullptr));
    if (!outputInfo || outputInfo->crtc == XCB_NONE)
        return 0;
    XcbReply<xcb_randr_get_crtc_info_reply_t> crtcInfo(xcb_randr_get_crtc_info_reply(
        c, xcb_randr_get_crtc_info(c, outputInfo->crtc, resources->config_timestamp), nullptr));
    if (!crtcInfo || crtcInfo->mode == XCB_NONE)
        return 0;
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources);
    const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources);
    for (int index = 0; index < modeCount; ++index) {
        if (modes[index].id == crtcInfo->mode)
            return modeRefreshRate(modes[index]);
    }
    return 0;
}

// The whole X screen as one display, named as Qt names its screen without RandR monitors.
PlatformDisplay wholeScreen(const XcbConnection& connection, double scaleFactor) {
    QString name = connection.displayName();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > colon && colon >= 0)
        name.truncate(dot);
    PlatformDisplay display;
    display.id = name + QLatin1Char('.') + QString::number(connection.screenNumber());
    display.geometry = QRect(0, 0, connection.screen()->width_in_pixels, connection.screen()->height_in_pixels);
    display.scaleFactor = scaleFactor;
    display.isPrimary = true;
    return display;
}

bool hasMonitors(const XcbConnection& connection) {
    xcb_connection_t* c = connection.get();
    if (!connection.hasExtension(&xcb_randr_id))
        return false;
    XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    return version && (version->major_version > 1 || version->minor_version >= 5);
}

} // namespace

QList<PlatformDisplay> readDisplays(const XcbConnection& connection) {
    const double scaleFactor = resourceScaleFactor(connection);
    if (!hasMonitors(connection)) {
        QV_LOG_INFO("X server without RandR 1.5 monitors: the whole X screen is the one display");
        return {wholeScreen(connection, scaleFactor)};
    }
    xcb_connection_t* c = connection.get();
    XcbReply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root(), 1), nullptr));
    XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, connection.root()), nullptr));
    QList<PlatformDisplay> displays;
    if (monitors) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* monitor = it.data;
            PlatformDisplay display;
            display.id = connection.atomName(monitor->name);
            display.geometry = QRect(monitor->x, monitor->y, monitor->width, monitor->height);
            display.scaleFactor = scaleFactor;
            display.isPrimary = monitor->primary;
            if (resources && xcb_randr_monitor_info_outputs_length(monitor) > 0)
                display.refreshRate = outputRefreshRate(connection, resources.get(), xcb_randr_monitor_info_outputs(monitor)[0]);
            displays.append(display);
        }
    }
    if (displays.isEmpty())
        return {wholeScreen(connection, scaleFactor)};
    if (std::none_of(displays.cbegin(), displays.cend(), [](const PlatformDisplay& display) { return display.isPrimary; }))
        displays.first().isPrimary = true;
    return displays;
}

} // namespace qv::x11

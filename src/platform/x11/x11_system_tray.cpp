#include "platform/x11/x11_system_tray.h"

#include "base/logging.h"
#include "platform/x11/xcb_connection.h"

#include <QSocketNotifier>

#include <cstring>

namespace qv {

using x11::XcbReply;

X11SystemTray::X11SystemTray(QObject* parent) : QObject(parent) {
    auto connection = x11::XcbConnection::open({});
    if (!connection) {
        QV_LOG_INFO("The tray icon follows the palette only: {}", connection.error().message.toStdString());
        return;
    }
    m_connection = std::move(*connection);
    xcb_connection_t* c = m_connection->get();
    m_selection = m_connection->atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(m_connection->screenNumber()));
    m_colors = m_connection->atom("_NET_SYSTEM_TRAY_COLORS");
    m_managerMessage = m_connection->atom("MANAGER");
    // A new tray manager announces itself to the root window's structure listeners.
    const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_connection->root(), XCB_CW_EVENT_MASK, &rootEvents);
    watchManager();
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11SystemTray::readEvents);
    readEvents();
}

X11SystemTray::~X11SystemTray() = default;

void X11SystemTray::watchManager() {
    xcb_connection_t* c = m_connection->get();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    m_manager = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    if (m_manager != XCB_WINDOW_NONE) {
        // Its colours change as properties; its end as its destruction.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, m_manager, XCB_CW_EVENT_MASK, &events);
    }
    xcb_flush(c);
}

std::optional<QColor> X11SystemTray::foreground() const {
    if (!m_connection || m_manager == XCB_WINDOW_NONE)
        return std::nullopt;
    xcb_connection_t* c = m_connection->get();
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_manager, m_colors, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < int(3 * sizeof(uint32_t)))
        return std::nullopt;
    // Red, green and blue of the foreground as 16-bit values, then the error, warning and
    // success colours.
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QColor::fromRgba64(quint16(values[0]), quint16(values[1]), quint16(values[2]));
}

std::optional<QColor> X11SystemTray::backgroundBehind(quintptr window) const {
    if (!m_connection || window == 0)
        return std::nullopt;
    xcb_connection_t* c = m_connection->get();
    const auto id = xcb_window_t(window);
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!tree || tree->parent == m_connection->root() || !attributes ||
        attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    // Colours come from a true-colour visual's masks; a depth with alpha says nothing of the tray.
    const xcb_visualtype_t* visual = nullptr;
    int depth = 0;
    for (auto depths = xcb_screen_allowed_depths_iterator(m_connection->screen()); depths.rem && !visual;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == attributes->visual) {
                visual = visuals.data;
                depth = depths.data->depth;
                break;
            }
        }
    }
    if (!visual || depth != 24 || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return std::nullopt;
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, 1, 1, ~0u), nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return std::nullopt;
    uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), sizeof pixel);
    const auto channel = [pixel](uint32_t mask) {
        if (mask == 0)
            return 0;
        const int shift = __builtin_ctz(mask);
        return int(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    return QColor(channel(visual->red_mask), channel(visual->green_mask), channel(visual->blue_mask));
}

void X11SystemTray::watchIcon(quintptr window) {
    if (!m_connection || window == 0 || quint32(window) == m_icon)
        return;
    m_icon = quint32(window);
    // Exposed once the tray shows it: the tray's background is behind it then.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(m_connection->get(), m_icon, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_connection->get());
}

void X11SystemTray::readEvents() {
    bool changedNow = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->get())) {
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == m_managerMessage && message->data.data32[1] == m_selection) {
                watchManager();
                changedNow = true;
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY:
            if (reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == m_colors)
                changedNow = true;
            break;
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == m_manager) {
                m_manager = XCB_WINDOW_NONE;
                changedNow = true;
            }
            break;
        case XCB_REPARENT_NOTIFY:
        case XCB_MAP_NOTIFY:
            if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == m_icon)
                changedNow = true;
            break;
        case XCB_EXPOSE:
            if (reinterpret_cast<const xcb_expose_event_t*>(event)->window == m_icon)
                changedNow = true;
            break;
        default:
            break;
        }
        free(event);
    }
    if (changedNow)
        emit changed();
}

} // namespace qv

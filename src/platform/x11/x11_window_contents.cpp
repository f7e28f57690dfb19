#include "platform/x11/x11_window_contents.h"

#include "base/logging.h"
#include "platform/x11/xcb_connection.h"

#include <xcb/composite.h>

namespace qv {

std::unique_ptr<X11WindowContents> X11WindowContents::keep(const QString& xDisplay) {
    auto connection = x11::XcbConnection::open(xDisplay);
    if (!connection) {
        QV_LOG_WARNING("Window contents are not kept: {}", connection.error().message);
        return nullptr;
    }
    xcb_connection_t* c = (*connection)->get();
    if (!(*connection)->hasExtension(&xcb_composite_id))
        return nullptr;
    x11::XcbReply<xcb_composite_query_version_reply_t> version(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
    if (!version)
        return nullptr;
    xcb_composite_redirect_subwindows(c, (*connection)->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // In effect before the caller goes on to show windows on its own connection.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QV_LOG_INFO("Keeping the window contents of {} for the recordings", (*connection)->displayName());
    return std::unique_ptr<X11WindowContents>(new X11WindowContents(std::move(*connection)));
}

X11WindowContents::X11WindowContents(std::unique_ptr<x11::XcbConnection> connection) : m_connection(std::move(connection)) {}

X11WindowContents::~X11WindowContents() {
    xcb_connection_t* c = m_connection->get();
    xcb_composite_unredirect_subwindows(c, m_connection->root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(c);
}

} // namespace qv

#include "platform/x11/x11_capabilities.h"

#include "platform/x11/xcb_connection.h"

#include <xcb/xtest.h>

namespace qv {
namespace {

bool getImageWorks(const x11::XcbConnection& connection) {
    x11::XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection.get(), xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, connection.root(), 0, 0, 1, 1, ~0u),
        nullptr));
    return reply != nullptr;
}

bool hasXTest(const x11::XcbConnection& connection) {
    if (!connection.hasExtension(&xcb_test_id))
        return false;
    x11::XcbReply<xcb_test_get_version_reply_t> version(
        xcb_test_get_version_reply(connection.get(), xcb_test_get_version(connection.get(), 2, 2), nullptr));
    return version != nullptr;
}

} // namespace

X11Capabilities X11Capabilities::probe(const QString& xDisplay) {
    auto connection = x11::XcbConnection::open(xDisplay);
    if (!connection)
        return {};
    const x11::XcbConnection& server = **connection;
    return {true, server.hasSharedMemory(), getImageWorks(server), server.hasXInput2(), hasXTest(server)};
}

} // namespace qv

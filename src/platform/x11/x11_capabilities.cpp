#include "platform/x11/x11_capabilities.h"

#include "platform/x11/xcb_connection.h"

#include <xcb/shm.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace qv {
namespace {

bool hasSharedMemory(const x11::XcbConnection& connection) {
    if (!connection.hasExtension(&xcb_shm_id))
        return false;
    x11::XcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection.get(), xcb_shm_query_version(connection.get()), nullptr));
    return version && (version->major_version > 1 || version->minor_version >= 2);
}

bool getImageWorks(const x11::XcbConnection& connection) {
    x11::XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection.get(), xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, connection.root(), 0, 0, 1, 1, ~0u),
        nullptr));
    return reply != nullptr;
}

bool hasXInput2(const x11::XcbConnection& connection) {
    if (!connection.hasExtension(&xcb_input_id))
        return false;
    x11::XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection.get(), xcb_input_xi_query_version(connection.get(), 2, 2), nullptr));
    return version && version->major_version >= 2;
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
    return {true, hasSharedMemory(server), getImageWorks(server), hasXInput2(server), hasXTest(server)};
}

} // namespace qv

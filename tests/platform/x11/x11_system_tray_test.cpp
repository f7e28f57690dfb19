// The colours a tray manager gives its icons, read from a manager of the test's own on a
// display of its own, and followed as the manager comes, changes them and goes.
#include "platform/x11/x11_system_tray.h"
#include "support/test_support.h"
#include "x11/private_x_server.h"

#include <QColor>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace qv {
namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// _NET_SYSTEM_TRAY_COLORS: foreground, error, warning and success, each as 16-bit red, green, blue.
void giveColors(xcb_connection_t* c, xcb_window_t manager, QRgba64 foreground) {
    std::array<uint32_t, 12> values{foreground.red(), foreground.green(), foreground.blue()};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, manager, atom(c, "_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 32,
                        uint32_t(values.size()), values.data());
    xcb_flush(c);
}

TEST(X11SystemTray, FollowsTheForegroundItsManagerGives) {
    test::PrivateXServer server;
    ASSERT_TRUE(server.isRunning());
    qputenv("DISPLAY", server.displayName().toUtf8());
    X11SystemTray tray;
    int changes = 0;
    QObject::connect(&tray, &X11SystemTray::changed, [&] { ++changes; });
    EXPECT_EQ(tray.foreground(), std::nullopt) << "no tray yet";

    // A tray manager comes: it owns the selection, gives its colours and tells the root window.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(
        xcb_connect(server.displayName().toUtf8().constData(), nullptr), &xcb_disconnect);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    const xcb_window_t manager = xcb_generate_id(c.get());
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, manager, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const QRgba64 orange = QRgba64::fromRgba64(0xffff, 0x8000, 0x0000, 0xffff);
    giveColors(c.get(), manager, orange);
    const xcb_atom_t selection = atom(c.get(), "_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(c.get(), manager, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t announce{};
    announce.response_type = XCB_CLIENT_MESSAGE;
    announce.format = 32;
    announce.window = screen->root;
    announce.type = atom(c.get(), "MANAGER");
    announce.data.data32[0] = XCB_CURRENT_TIME;
    announce.data.data32[1] = selection;
    announce.data.data32[2] = manager;
    xcb_send_event(c.get(), 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
    xcb_flush(c.get());
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(tray.foreground(), QColor::fromRgba64(orange));

    // It changes its colours (a theme changed).
    const QRgba64 blue = QRgba64::fromRgba64(0x1000, 0x2000, 0xf000, 0xffff);
    giveColors(c.get(), manager, blue);
    ASSERT_TRUE(test::waitUntil([&] { return changes == 2; }));
    EXPECT_EQ(tray.foreground(), QColor::fromRgba64(blue));

    // It goes.
    xcb_destroy_window(c.get(), manager);
    xcb_flush(c.get());
    ASSERT_TRUE(test::waitUntil([&] { return changes == 3; }));
    EXPECT_EQ(tray.foreground(), std::nullopt);
}

} // namespace
} // namespace qv

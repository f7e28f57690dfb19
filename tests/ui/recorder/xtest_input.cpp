#include "xtest_input.h"

#include <QTest>

#include <iterator>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace qv::test {

XTestInput::XTestInput() : m_display(XOpenDisplay(nullptr)) {}

XTestInput::~XTestInput() {
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestInput::settle() {
    XSync(m_display, False);
    QTest::qWait(60);
}

void XTestInput::moveTo(QPoint global) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), global.x(), global.y(), CurrentTime);
    settle();
}

void XTestInput::press(int button) {
    XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
    settle();
}

void XTestInput::release(int button) {
    XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
    settle();
}

void XTestInput::click(QPoint global) {
    moveTo(global);
    press();
    release();
}

void XTestInput::drag(QPoint from, QPoint to, int steps) {
    moveTo(from);
    press();
    for (int step = 1; step <= steps; ++step)
        moveTo(from + (to - from) * step / steps);
    release();
}

void XTestInput::key(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    settle();
}

void XTestInput::chord(std::initializer_list<unsigned long> keysyms) {
    for (unsigned long keysym : keysyms)
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), True, CurrentTime);
    for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *it), False, CurrentTime);
    settle();
}

} // namespace qv::test

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>

namespace qv::test {

ExtraMonitor::ExtraMonitor(const char* name, int x, int y, int width, int height, bool takeOutput) {
    auto* c = xcb_connect(nullptr, nullptr);
    m_connection = c;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    m_name = atom ? atom->atom : 0;
    std::free(atom);
    struct {
        xcb_randr_monitor_info_t info;
        xcb_randr_output_t output;
    } monitor{};
    monitor.info.name = m_name;
    monitor.info.x = int16_t(x);
    monitor.info.y = int16_t(y);
    monitor.info.width = uint16_t(width);
    monitor.info.height = uint16_t(height);
    // A monitor holding the screen's output replaces the server's own monitor of it.
    if (takeOutput) {
        xcb_randr_get_screen_resources_reply_t* resources =
            xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, m_root), nullptr);
        if (resources && xcb_randr_get_screen_resources_outputs_length(resources) > 0) {
            monitor.output = xcb_randr_get_screen_resources_outputs(resources)[0];
            monitor.info.nOutput = 1;
        }
        std::free(resources);
    }
    // Sent by hand, as libxcb 1.15's xcb_randr_set_monitor() may miscompute the request length.
    struct {
        uint8_t majorOpcode;
        uint8_t minorOpcode;
        uint16_t length;
        xcb_window_t window;
    } header{0, XCB_RANDR_SET_MONITOR, 0, m_root};
    iovec parts[4];
    parts[2] = {&header, sizeof header};
    parts[3] = {&monitor, monitor.info.nOutput ? sizeof monitor : sizeof monitor.info};
    xcb_protocol_request_t request{2, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    xcb_send_request(c, 0, parts + 2, &request);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

ExtraMonitor::~ExtraMonitor() {
    auto* c = static_cast<xcb_connection_t*>(m_connection);
    xcb_randr_delete_monitor(c, m_root, m_name);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    QTest::qWait(300);
}

} // namespace qv::test

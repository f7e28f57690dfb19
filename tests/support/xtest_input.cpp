#include "support/xtest_input.h"

#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <vector>

namespace qv::test {

XTestInput::XTestInput() : m_display(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (m_display && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

XTestInput::~XTestInput() {
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestInput::closeWindow(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    settle();
}

void XTestInput::tellManager(unsigned long window, const char* type, std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, type, False);
    event.xclient.format = 32;
    int index = 0;
    for (long value : data)
        event.xclient.data.l[index++] = value;
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    settle();
}

void XTestInput::minimizeWindow(unsigned long window) {
    tellManager(window, "WM_CHANGE_STATE", {IconicState});
}

void XTestInput::activateWindow(unsigned long window) {
    tellManager(window, "_NET_ACTIVE_WINDOW", {2 /* from a pager or taskbar */, CurrentTime});
}

void XTestInput::switchToWorkspace(unsigned index) {
    tellManager(DefaultRootWindow(m_display), "_NET_CURRENT_DESKTOP", {long(index), CurrentTime});
}

std::optional<unsigned> XTestInput::rootCardinal(const char* name) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    std::optional<unsigned> result;
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, name, False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &value) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        result = unsigned(*reinterpret_cast<unsigned long*>(value)); // Xlib hands 32-bit items as longs
    if (value)
        XFree(value);
    return result;
}

std::optional<unsigned> XTestInput::workspaceCount() const {
    return rootCardinal("_NET_NUMBER_OF_DESKTOPS");
}

std::optional<unsigned> XTestInput::currentWorkspace() const {
    return rootCardinal("_NET_CURRENT_DESKTOP");
}

bool XTestInput::isViewable(unsigned long window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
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

void XTestInput::dragHoldingKeys(std::initializer_list<unsigned long> keysyms, QPoint from, QPoint to, int steps) {
    const std::vector<unsigned> codes = keyCodes(keysyms);
    moveTo(from);
    for (const unsigned code : codes)
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    settle();
    drag(from, to, steps);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(m_display, *code, False, CurrentTime);
    settle();
}

unsigned XTestInput::keyCode(unsigned long keysym) const {
    // Asked of the server each time: Xlib's own copy of the keymap would miss a layout switched
    // since the display was opened (setxkbmap), as this connection reads no events.
    int first = 0, last = 0;
    XDisplayKeycodes(m_display, &first, &last);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(m_display, KeyCode(first), last - first + 1, &perCode);
    if (!map)
        return 0;
    unsigned found = 0;
    // Column by column, as XKeysymToKeycode searches: a key's own symbol before a shifted one.
    for (int column = 0; column < perCode && found == 0; ++column)
        for (int code = first; code <= last && found == 0; ++code)
            if (map[(code - first) * perCode + column] == keysym)
                found = unsigned(code);
    XFree(map);
    return found;
}

std::vector<unsigned> XTestInput::keyCodes(std::initializer_list<unsigned long> keysyms) const {
    std::vector<unsigned> codes;
    for (const unsigned long keysym : keysyms)
        codes.push_back(keyCode(keysym));
    return codes;
}

void XTestInput::pressKeys(std::initializer_list<unsigned long> keysyms) {
    chord(keyCodes(keysyms));
}

void XTestInput::pressKeyCodes(std::initializer_list<unsigned> keyCodes) {
    chord(std::vector<unsigned>(keyCodes));
}

void XTestInput::holdKeys(std::initializer_list<unsigned long> keysyms, std::chrono::milliseconds held) {
    const std::vector<unsigned> codes = keyCodes(keysyms);
    for (const unsigned code : codes)
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XSync(m_display, False);
    QTest::qWait(int(held.count()));
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(m_display, *code, False, CurrentTime);
    settle();
}

void XTestInput::chord(const std::vector<unsigned>& keyCodes) {
    for (unsigned code : keyCodes)
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    for (auto code = keyCodes.rbegin(); code != keyCodes.rend(); ++code)
        XTestFakeKeyEvent(m_display, *code, False, CurrentTime);
    settle();
}

} // namespace qv::test

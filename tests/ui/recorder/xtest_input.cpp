#include "xtest_input.h"

#include <QTest>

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

} // namespace qv::test

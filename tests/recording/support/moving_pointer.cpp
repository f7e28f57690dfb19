#include "recording/support/moving_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>

namespace qv::test {

MovingPointer::MovingPointer(const QString& xDisplay, QPoint centre, int radius) : m_xDisplay(xDisplay.toUtf8()) {
    m_thread = std::thread([this, centre, radius] {
        Display* display = XOpenDisplay(m_xDisplay.constData());
        if (!display)
            return;
        for (int step = 0; !m_stopping; ++step) {
            const double angle = step * 0.2;
            XTestFakeMotionEvent(display, DefaultScreen(display), centre.x() + int(radius * std::cos(angle)),
                                 centre.y() + int(radius * std::sin(angle)), CurrentTime);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XCloseDisplay(display);
    });
}

MovingPointer::~MovingPointer() {
    m_stopping = true;
    m_thread.join();
}

void MovingPointer::click() {
    Display* display = XOpenDisplay(m_xDisplay.constData());
    if (!display)
        return;
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace qv::test

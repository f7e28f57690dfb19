#include "xtest_pointer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <memory>

namespace qv::test {
namespace {

// Lets the server and Qt deliver what was sent.
void settle(int milliseconds = 60) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

class Pointer {
public:
    Pointer() : m_connection(xcb_connect(nullptr, nullptr), xcb_disconnect) {}
    bool usable() const { return m_connection && !xcb_connection_has_error(m_connection.get()); }
    void move(QPoint global) {
        xcb_test_fake_input(m_connection.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(global.x()),
                            int16_t(global.y()), 0);
        xcb_flush(m_connection.get());
        settle(30);
    }
    void button(bool press) {
        xcb_test_fake_input(m_connection.get(), press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection.get());
        settle(30);
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root; }
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
};

bool ready(QWidget& widget) {
    QElapsedTimer timer;
    timer.start();
    while (!(widget.window()->windowHandle() && widget.window()->windowHandle()->isExposed())) {
        if (timer.elapsed() > 5000)
            return false;
        settle(10);
    }
    settle();
    return true;
}

} // namespace

bool xtestDrag(QWidget& widget, QPoint from, QPoint to) {
    Pointer pointer;
    if (!pointer.usable() || !ready(widget))
        return false;
    pointer.move(widget.mapToGlobal(from));
    pointer.button(true);
    for (int step = 1; step <= 8; ++step)
        pointer.move(widget.mapToGlobal(from + (to - from) * step / 8));
    pointer.button(false);
    settle();
    return true;
}

bool xtestClick(QWidget& widget, QPoint at) {
    Pointer pointer;
    if (!pointer.usable() || !ready(widget))
        return false;
    pointer.move(widget.mapToGlobal(at));
    pointer.button(true);
    pointer.button(false);
    settle();
    return true;
}

} // namespace qv::test

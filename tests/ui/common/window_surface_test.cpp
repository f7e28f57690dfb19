// A window's paints and the X server: the window's thread goes on with its events while the
// server has not yet taken its last paint, and the paint it held back follows.
#include "ui/common/window_surface.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace qv;

namespace {

class PaintedWindow : public QWidget {
public:
    int paints = 0;

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        paceWindowPaints(*this);
    }
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QPainter(this).fillRect(event->rect(), paints % 2 ? Qt::darkCyan : Qt::darkMagenta);
    }
};

void sync(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

TEST(WindowSurface, APaintTheServerHasNotTakenHoldsBackTheNextOneWithoutBlockingTheWindow) {
    PaintedWindow window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect left(0, 0, 200, 300);
    const QRect right(200, 0, 200, 300);
    // After the first paint Qt waits for the server once; the left half is then the only part
    // the server has yet to take.
    window.repaint(left);
    QTest::qWait(100);

    // Another client grabs the server: it handles no request of this window until released.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_grab_server(other);
    sync(other);
    // The right half paints without waiting (the server owes nothing there) and is sent.
    int paints = window.paints;
    window.update(right);
    QTRY_COMPARE_WITH_TIMEOUT(window.paints, paints + 1, 5000);
    paints = window.paints;

    // Painting where the server has not taken the last paint would wait for it.
    const auto grabbed = std::chrono::milliseconds(1500);
    std::thread release([other, grabbed] {
        std::this_thread::sleep_for(grabbed);
        xcb_ungrab_server(other);
        xcb_flush(other);
    });
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticks.start();
    window.update(left);
    QTest::qWait(600);
    // A blocked thread comes back late, with no tick meanwhile.
    longestGap = std::max(longestGap, clock.elapsed() - last);
    const int paintsWhileGrabbed = window.paints;
    release.join();
    // Blocked, the thread would wait out the grab; a busy machine delays its ticks far less.
    EXPECT_LT(longestGap, 500) << "the window's thread waited for the server";
    EXPECT_EQ(paintsWhileGrabbed, paints);
    // Once released, the server catches up and the held-back paint follows.
    QTRY_COMPARE_WITH_TIMEOUT(window.paints, paints + 1, 5000);
    xcb_disconnect(other);
}

} // namespace

#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>

#include <xcb/xcb.h>

namespace qv::test {

// A window that draws a counter every 100 ms on a thread of its own: the whole window in one of
// four colours with a white stripe whose place tells the count (eight places). Each drawing is
// one copy from a prepared pixmap, so no capture finds one half done.
class CounterWindow {
public:
    static constexpr QColor colours[] = {QColor(200, 30, 30), QColor(30, 180, 60), QColor(40, 60, 220), QColor(220, 200, 40)};

    CounterWindow(const QString& xDisplay, const QRect& geometry);
    ~CounterWindow();
    CounterWindow(const CounterWindow&) = delete;
    CounterWindow& operator=(const CounterWindow&) = delete;

    xcb_window_t window() const { return m_window; }
    const QRect& geometry() const { return m_geometry; }

    // The window's own drawing of a count at a point of the window.
    QColor expected(int count, QPoint point) const;
    // The count (0 to 7) whose drawing an image shows inside `part` (window coordinates), every
    // sampled channel within `tolerance`; none when it shows anything else there. `imageOrigin`
    // is where the image's top-left lies on the screen.
    std::optional<int> countShown(const QImage& image, const QRect& part, QPoint imageOrigin = {}, int tolerance = 0) const;

private:
    void draw(int count);

    QRect m_geometry;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace qv::test

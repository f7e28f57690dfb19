#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <atomic>
#include <thread>

#include <xcb/xcb.h>

namespace qv::test {

// A window of one colour that moves back and forth across an X screen on a thread of its own,
// so every captured frame differs from the one before. Its colour can be switched at any time.
class MovingWindow {
public:
    // `step` pixels every `intervalMs` milliseconds along the screen's width.
    MovingWindow(const QString& xDisplay, QSize windowSize, QColor colour, int step = 8, int intervalMs = 10);
    ~MovingWindow();
    MovingWindow(const MovingWindow&) = delete;
    MovingWindow& operator=(const MovingWindow&) = delete;

    bool isRunning() const { return m_connection != nullptr; }
    void setColour(QColor colour);

private:
    void run(int step, int intervalMs);

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = 0;
    QSize m_size;
    std::atomic<uint32_t> m_pixel{0};
    std::atomic<bool> m_colourChanged{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// The root window's pixel of a colour (24-bit TrueColor screens).
uint32_t rootPixel(QColor colour);

} // namespace qv::test

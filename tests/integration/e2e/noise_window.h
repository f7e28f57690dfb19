#pragma once

#include <QRect>

#include <atomic>
#include <thread>

struct _XDisplay;

namespace qv::test {

// A plain X window of the test's own that paints fresh noise many times a second, as another
// application with moving content: a recording of it grows as fast as the encoder lets it. It
// paints on a thread with its own connection.
class NoiseWindow {
public:
    // Mapped on top at `frame` (root coordinates).
    explicit NoiseWindow(QRect frame);
    ~NoiseWindow();
    NoiseWindow(const NoiseWindow&) = delete;
    NoiseWindow& operator=(const NoiseWindow&) = delete;

    bool isOpen() const { return m_display != nullptr; }

private:
    void run();

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    QRect m_frame;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace qv::test

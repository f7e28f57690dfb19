#pragma once

#include <QPoint>
#include <QString>

#include <atomic>
#include <thread>

namespace qv::test {

// Moves the pointer of an X display in circles through XTest, a step every 5 ms on a thread of
// its own, until it is destroyed, as a hand does while it works or reaches for Stop.
class MovingPointer {
public:
    MovingPointer(const QString& xDisplay, QPoint centre, int radius);
    ~MovingPointer();
    MovingPointer(const MovingPointer&) = delete;
    MovingPointer& operator=(const MovingPointer&) = delete;

    // Presses and releases the left button where the pointer is; returns once the server has
    // taken both.
    void click();

private:
    QByteArray m_xDisplay;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace qv::test

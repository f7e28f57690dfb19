#pragma once

#include <QPoint>

#include <initializer_list>

struct _XDisplay;

namespace qv::test {

// Real pointer and keyboard input on $DISPLAY through XTest, as a user gives it; each call
// waits until the server has handled it and lets Qt process what arrives.
class XTestInput {
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    void moveTo(QPoint global);
    void press(int button = 1);
    void release(int button = 1);
    void click(QPoint global);
    // Presses at `from`, moves in steps to `to`, releases there.
    void drag(QPoint from, QPoint to, int steps = 8);
    void key(unsigned long keysym);
    // Holds the keys down in order and lets them go in reverse: a combination such as Ctrl+Q.
    void chord(std::initializer_list<unsigned long> keysyms);

private:
    void settle();
    _XDisplay* m_display = nullptr;
};

} // namespace qv::test

namespace qv::test {

// A second display on the test's X server while it lives: a RandR monitor of its own over part
// of the screen, which Qt, the display list and the capture all see.
class ExtraMonitor {
public:
    // With takeOutput the monitor holds the screen's output, in place of the server's own one.
    ExtraMonitor(const char* name, int x, int y, int width, int height, bool takeOutput = false);
    ~ExtraMonitor();
    ExtraMonitor(const ExtraMonitor&) = delete;
    ExtraMonitor& operator=(const ExtraMonitor&) = delete;

private:
    void* m_connection = nullptr;
    unsigned m_root = 0;
    unsigned m_name = 0;
};

} // namespace qv::test

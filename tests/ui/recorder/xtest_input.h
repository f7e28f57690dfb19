#pragma once

#include <QPoint>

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

private:
    void settle();
    _XDisplay* m_display = nullptr;
};

} // namespace qv::test

#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

struct _XDisplay;

namespace qv::test {

// A plain X window of the test's own, as another application on the recorded display: a click
// gives it the keyboard focus (the test display has no window manager to do that) and it draws
// the text typed into it, large and black on white, so the recording visibly changes. It runs
// its own event loop on a thread with its own connection; the test reads what it received.
class TypingWindow {
public:
    // Mapped and shown on top at `frame` (root coordinates) once the constructor returns.
    explicit TypingWindow(QRect frame);
    ~TypingWindow();
    TypingWindow(const TypingWindow&) = delete;
    TypingWindow& operator=(const TypingWindow&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    QRect frame() const { return m_frame; }
    // Where the typed text stands, in root coordinates.
    QRect textLine() const;

    // What the window received so far: the text typed while it had the focus, and the root
    // positions of the left clicks on it.
    QString text() const;
    QList<QPoint> clicks() const;
    bool hasFocus() const { return m_hasFocus; }

private:
    void run();
    void draw();

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    void* m_font = nullptr; // XFontStruct
    QRect m_frame;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_hasFocus = false;
    mutable std::mutex m_mutex;
    QString m_text;
    QList<QPoint> m_clicks;
    std::thread m_thread;
};

} // namespace qv::test

#pragma once

#include <QString>

#include <memory>

namespace qv {

namespace x11 {
class XcbConnection;
}

// Keeps the contents of every top-level window in the X server (automatic Composite
// redirection) for as long as it lives; nothing changes on the screen. A capture leaves our own
// windows out by repainting what lies beneath them from those contents. A window first
// redirected when a capture starts gets, where another window covered it, a copy of the screen
// there (our window), which stays until its client draws again: the first frames showed the
// very windows to leave out. Kept from before the application shows its first window, every
// window's contents are its own drawing. Holds a connection of its own; the server undoes the
// redirection when it closes.
class X11WindowContents {
public:
    // None when the display cannot be reached or lacks Composite.
    static std::unique_ptr<X11WindowContents> keep(const QString& xDisplay);
    ~X11WindowContents();
    X11WindowContents(const X11WindowContents&) = delete;
    X11WindowContents& operator=(const X11WindowContents&) = delete;

private:
    explicit X11WindowContents(std::unique_ptr<x11::XcbConnection> connection);
    std::unique_ptr<x11::XcbConnection> m_connection;
};

} // namespace qv

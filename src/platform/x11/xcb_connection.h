#pragma once

// Internal to the X11 backend: nothing outside src/platform/x11 includes this header.

#include "base/expected.h"

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace qv::x11 {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

// XCB replies and errors are malloc'ed by libxcb and freed by the caller.
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// One connection to an X server and its default screen. Each backend object opens its own,
// so capture threads never share a connection with Qt or with each other.
class XcbConnection {
public:
    // xDisplay is an X display name such as ":0"; empty means $DISPLAY.
    static Expected<std::unique_ptr<XcbConnection>> open(const QString& xDisplay);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    xcb_screen_t* screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    int screenNumber() const { return m_screenNumber; }
    // The display name as the user gave it or as $DISPLAY held it.
    const QString& displayName() const { return m_displayName; }
    bool hasError() const { return xcb_connection_has_error(m_connection) != 0; }

    // Whether the server offers the extension (answered from libxcb's cache after the first ask).
    bool hasExtension(xcb_extension_t* extension) const;
    // MIT-SHM 1.2 or later (shared-memory image reads).
    bool hasSharedMemory() const;
    // XInputExtension 2.x (input events of every device, listen-only).
    bool hasXInput2() const;
    // The atom of a name, made when the server does not know it yet; none on a failed request.
    xcb_atom_t atom(const QByteArray& name) const;
    // The name of an atom, empty when the server does not know it.
    QString atomName(xcb_atom_t atom) const;
    // The child of the root that holds the window: the window itself when not reparented, a
    // reparenting window manager's frame otherwise. None when the window is gone.
    std::optional<xcb_window_t> topLevelOf(xcb_window_t window) const;

private:
    XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber, QString displayName);

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
    int m_screenNumber;
    QString m_displayName;
};

} // namespace qv::x11

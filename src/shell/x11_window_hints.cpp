#include "shell/x11_window_hints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace qv {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A window already shown is also raised: without a window manager the hint does nothing, and the
// parent, shown later, would cover it.
void standAbove(xcb_connection_t* connection, QWindow* window, QWindow* parent) {
    const auto parentId = xcb_window_t(parent->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &parentId);
    if (window->isVisible() && parent->isExposed())
        window->raise();
    xcb_flush(connection);
}

// Gives the hint again once the parent is on screen, that is managed, and then goes.
class ParentShownWatch : public QObject {
public:
    ParentShownWatch(QWindow* window, QWindow* parent) : QObject(parent), m_window(window) {
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* parent = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && parent->isExposed()) {
            if (xcb_connection_t* connection = x11Connection(); connection && m_window &&
                                                                 m_window->transientParent() == parent)
                standAbove(connection, m_window, parent);
            parent->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWindow> m_window;
};

} // namespace

void keepAbove(QWidget* window, QWidget* below) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !below || window == below)
        return;
    window->winId();
    below->winId();
    QWindow* handle = window->windowHandle();
    QWindow* parent = below->windowHandle();
    if (!handle || !parent)
        return;
    // Qt gives the hint itself whenever it shows a dialog or tool window; other windows keep ours.
    handle->setTransientParent(parent);
    standAbove(connection, handle, parent);
    if (!parent->isExposed())
        new ParentShownWatch(handle, parent);
}

void setOnAllWorkspaces(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window)
        return;
    const xcb_atom_t desktop = internAtom(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window->winId());
    const uint32_t allDesktops = 0xFFFFFFFF;
    // The property covers a window not yet mapped; the message one the manager already holds.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = desktop;
        message.data.data32[0] = allDesktops;
        message.data.data32[1] = 1; // from an application
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
}

} // namespace qv

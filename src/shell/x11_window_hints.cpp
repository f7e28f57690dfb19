#include "shell/x11_window_hints.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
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

// The four cardinals of _NET_FRAME_EXTENTS (left, right, top, bottom), when the window has them.
std::optional<QMargins> readFrameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> margins;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        margins = QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
    }
    free(reply);
    return margins;
}

bool managerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature) {
    const xcb_atom_t supported = internAtom(connection, "_NET_SUPPORTED");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const auto* end = atoms + xcb_get_property_value_length(reply) / 4;
        found = std::find(atoms, end, feature) != end;
    }
    free(reply);
    return found;
}

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The X window that shows the widget now, made when it has none. Qt makes a window anew when its
// flags change, and the widget's own id may still name the one it dropped.
xcb_window_t nativeWindow(QWidget* window) {
    window->winId();
    return xcb_window_t(window->windowHandle() ? window->windowHandle()->winId() : window->winId());
}

// The X window of the widget when it has one; none otherwise.
xcb_window_t existingNativeWindow(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle && handle->handle() ? xcb_window_t(handle->winId()) : xcb_window_t(window->internalWinId());
}

// The hint a window stands on its parent by, given again when a manager may have missed it: when
// the window is shown (Qt takes it off a plain window then, and the manager reads it as it maps
// the window) and when the parent comes on screen (the manager ignored it while the parent was not
// yet its own). A window already shown is raised then too: without a manager the hint does
// nothing, and the parent, shown later, would cover it.
class StandingHint : public QObject {
public:
    explicit StandingHint(QWindow* window) : QObject(window), m_window(window) {
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible)
                give();
        });
    }

    void standOn(QWindow* parent) {
        if (m_parent)
            m_parent->removeEventFilter(this);
        m_parent = parent;
        m_parentExposed = parent->isExposed();
        parent->installEventFilter(this);
        give();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once as the parent comes on screen, not at every repaint it is asked for: raised again
        // then, the window would come back over dialogs that were raised above it since.
        if (watched == m_parent && event->type() == QEvent::Expose) {
            const bool cameOnScreen = !m_parentExposed && m_parent->isExposed();
            m_parentExposed = m_parent->isExposed();
            if (cameOnScreen)
                give();
        }
        return false;
    }

private:
    void give() {
        xcb_connection_t* connection = x11Connection();
        if (!connection || !m_parent || m_window->transientParent() != m_parent)
            return;
        const auto parentId = xcb_window_t(m_parent->winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(m_window->winId()),
                            XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parentId);
        if (m_window->isVisible() && m_parent->isExposed())
            m_window->raise();
        xcb_flush(connection);
    }

    QWindow* m_window;
    QPointer<QWindow> m_parent;
    bool m_parentExposed = false;
};

} // namespace

void keepAbove(QWidget* window, QWidget* below) {
    if (!x11Connection() || !window || !below || window == below)
        return;
    window->winId();
    below->winId();
    QWindow* handle = window->windowHandle();
    QWindow* parent = below->windowHandle();
    if (!handle || !parent)
        return;
    // Qt itself gives the hint to a dialog or tool window whenever it shows one.
    handle->setTransientParent(parent);
    auto* hint = handle->findChild<StandingHint*>(QString(), Qt::FindDirectChildrenOnly);
    if (!hint)
        hint = new StandingHint(handle);
    hint->standOn(parent);
}

QWidget* topmostOf(const QList<QWidget*>& windows) {
    xcb_connection_t* connection = x11Connection();
    const xcb_screen_t* screen = connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
    if (!screen)
        return nullptr;
    QList<xcb_window_t> order;
    const xcb_atom_t stacking = internAtom(connection, "_NET_CLIENT_LIST_STACKING");
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (list && list->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        order = QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(list) / 4);
    }
    free(list);
    if (order.isEmpty()) {
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            order = QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree));
            free(tree);
        }
    }
    // From the top down.
    for (auto id = order.crbegin(); id != order.crend(); ++id)
        for (QWidget* window : windows)
            if (window && existingNativeWindow(window) == *id)
                return window;
    return nullptr;
}

std::optional<QMargins> frameExtents(QWidget* window, std::chrono::milliseconds wait) {
    xcb_connection_t* connection = x11Connection();
    const xcb_screen_t* screen = connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
    if (!screen || !window)
        return std::nullopt;
    const xcb_atom_t extentsAtom = internAtom(connection, "_NET_FRAME_EXTENTS");
    const xcb_window_t id = nativeWindow(window);
    std::optional<QMargins> extents = readFrameExtents(connection, id, extentsAtom);
    const xcb_atom_t request = internAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // Not yet mapped (also while its show is under way): the manager sets them only as it maps it.
    const bool mapped = window->windowHandle() && window->windowHandle()->isVisible();
    if (!extents && !mapped && managerSupports(connection, screen->root, request)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = request;
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
        // The manager answers at once when idle; each read is a round trip to the server.
        QElapsedTimer waited;
        waited.start();
        while (!(extents = readFrameExtents(connection, id, extentsAtom)) && waited.elapsed() < wait.count())
            QThread::msleep(2);
    }
    if (!extents)
        return std::nullopt;
    // The server counts device pixels; a part of one still needs room.
    const qreal ratio = window->devicePixelRatioF();
    const auto scaled = [ratio](int pixels) { return int(std::ceil(pixels / ratio)); };
    return QMargins(scaled(extents->left()), scaled(extents->top()), scaled(extents->right()), scaled(extents->bottom()));
}

void setKeptAbove(QWidget* window, bool above) {
    xcb_connection_t* connection = x11Connection();
    const xcb_screen_t* screen = connection ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data : nullptr;
    const xcb_window_t id = window ? existingNativeWindow(window) : XCB_WINDOW_NONE;
    if (!screen || !id)
        return;
    // Qt changes a window's flags by making its X window anew when it next shows, under another
    // id than the widget keeps: the state is asked for here instead.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = internAtom(connection, "_NET_WM_STATE");
    message.data.data32[0] = above ? 1 : 0; // add or remove
    message.data.data32[1] = internAtom(connection, "_NET_WM_STATE_ABOVE");
    message.data.data32[2] = internAtom(connection, "_NET_WM_STATE_STAYS_ON_TOP");
    message.data.data32[3] = 1; // from an application
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

void setFixedInPlace(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window)
        return;
    const xcb_atom_t hintsAtom = internAtom(connection, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    // flags, functions, decorations, input mode, status
    constexpr uint32_t functionsGiven = 1u << 0;
    constexpr uint32_t closeFunction = 1u << 5;
    uint32_t hints[5] = {};
    const xcb_window_t id = nativeWindow(window);
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, hintsAtom, hintsAtom, 0, 5), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == int(sizeof hints))
        std::copy_n(static_cast<const uint32_t*>(xcb_get_property_value(reply)), 5, hints);
    free(reply);
    hints[0] |= functionsGiven;
    hints[1] = closeFunction;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, hintsAtom, hintsAtom, 32, 5, hints);
    xcb_flush(connection);
}

void setOnAllWorkspaces(QWidget* window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window)
        return;
    const xcb_atom_t desktop = internAtom(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;
    const xcb_window_t id = nativeWindow(window);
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

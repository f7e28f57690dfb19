#include "support/x11_stacking.h"

#include "support/test_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace qv::test {

quint32 internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

QList<quint32> stackingOrder() {
    // The application's own connection: the server has done what the application asked before.
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* x11 = native ? native->connection() : nullptr;
    if (!x11)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x11)).data->root;
    QList<quint32> order;
    xcb_get_property_reply_t* stacking = xcb_get_property_reply(
        x11, xcb_get_property(x11, 0, root, internAtom(x11, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (stacking && stacking->format == 32) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(stacking));
        order = QList<quint32>(windows, windows + xcb_get_property_value_length(stacking) / 4);
    }
    free(stacking);
    if (!order.isEmpty())
        return order;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x11, xcb_query_tree(x11, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order = QList<quint32>(children, children + xcb_query_tree_children_length(tree));
        free(tree);
    }
    return order;
}

quint32 nativeWindowOf(QWidget& window) {
    window.winId();
    return quint32(window.windowHandle() ? window.windowHandle()->winId() : window.winId());
}

QString windowNameOnDisplay(QWidget& window) {
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* x11 = native ? native->connection() : nullptr;
    if (!x11)
        return {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x11, xcb_get_property(x11, 0, xcb_window_t(nativeWindowOf(window)), internAtom(x11, "_NET_WM_NAME"),
                              internAtom(x11, "UTF8_STRING"), 0, 4096),
        nullptr);
    QString name;
    if (reply && reply->format == 8)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    free(reply);
    return name;
}

bool standsAbove(QWidget& upper, QWidget& lower) {
    const QList<quint32> order = stackingOrder();
    const qsizetype above = order.indexOf(nativeWindowOf(upper));
    const qsizetype below = order.indexOf(nativeWindowOf(lower));
    return above >= 0 && below >= 0 && above > below;
}

std::optional<QPoint> onDisplay(QWidget& widget, QPoint local) {
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* x11 = native ? native->connection() : nullptr;
    QWidget* window = widget.window();
    if (!x11)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x11)).data->root;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        x11, xcb_translate_coordinates(x11, xcb_window_t(nativeWindowOf(*window)), root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint origin(reply->dst_x, reply->dst_y);
    free(reply);
    return origin + widget.mapTo(window, local) * window->devicePixelRatio();
}

QRect onDisplay(QWidget& window) {
    const std::optional<QPoint> origin = onDisplay(window, QPoint());
    return origin ? QRect(*origin, window.size() * window.devicePixelRatio()) : QRect();
}

bool standsAboveAndStays(QWidget& upper, QWidget& below) {
    if (!waitUntil([&] { return standsAbove(upper, below); }))
        return false;
    QTest::qWait(300);
    return standsAbove(upper, below);
}

std::optional<QPoint> settledCentreOf(QWidget& widget) {
    std::optional<QPoint> target;
    // Settled once the X server has the window where Qt last put it: a move asked for and not yet
    // done (a bar that follows what it edits) would take the click to whatever comes there.
    // Qt scales positions about its screen's origin, which it keeps in the display's pixels.
    const auto asked = [](QWidget& window) {
        const QPoint origin = window.screen() ? window.screen()->geometry().topLeft() : QPoint();
        return origin + (window.geometry().topLeft() - origin) * window.devicePixelRatio();
    };
    if (!waitUntil([&] {
            QWidget& window = *widget.window();
            const QRect shown = onDisplay(window);
            target = onDisplay(widget, widget.rect().center());
            return target && shown.contains(*target) && (shown.topLeft() - asked(window)).manhattanLength() <= 2;
        }))
        return std::nullopt;
    return target;
}

bool moveOver(QWidget& window, QPoint target) {
    window.move(window.pos() + (target - onDisplay(window).center()) / window.devicePixelRatio());
    return waitUntil([&] { return onDisplay(window).contains(target); });
}

} // namespace qv::test

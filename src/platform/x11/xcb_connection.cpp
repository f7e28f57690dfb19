#include "platform/x11/xcb_connection.h"

#include <xcb/shm.h>
#include <xcb/xinput.h>

namespace qv::x11 {

Expected<std::unique_ptr<XcbConnection>> XcbConnection::open(const QString& xDisplay) {
    const QString name = xDisplay.isEmpty() ? qEnvironmentVariable("DISPLAY") : xDisplay;
    if (name.isEmpty())
        return Error{QStringLiteral("X11"), 1, QStringLiteral("No X display: DISPLAY is not set")};
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return Error{QStringLiteral("X11"), 1, QStringLiteral("Cannot connect to the X display %1").arg(name)};
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; index < screenNumber && screens.rem; ++index)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return Error{QStringLiteral("X11"), 1, QStringLiteral("The X display %1 has no screen %2").arg(name).arg(screenNumber)};
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, screens.data, screenNumber, name));
}

XcbConnection::XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber, QString displayName)
    : m_connection(connection), m_screen(screen), m_screenNumber(screenNumber), m_displayName(std::move(displayName)) {}

XcbConnection::~XcbConnection() {
    xcb_disconnect(m_connection);
}

bool XcbConnection::hasExtension(xcb_extension_t* extension) const {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(m_connection, extension);
    return data && data->present;
}

bool XcbConnection::hasSharedMemory() const {
    if (!hasExtension(&xcb_shm_id))
        return false;
    XcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(m_connection, xcb_shm_query_version(m_connection), nullptr));
    return version && (version->major_version > 1 || version->minor_version >= 2);
}

bool XcbConnection::hasXInput2() const {
    if (!hasExtension(&xcb_input_id))
        return false;
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
    return version && version->major_version >= 2;
}

xcb_atom_t XcbConnection::atom(const QByteArray& name) const {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString XcbConnection::atomName(xcb_atom_t atom) const {
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

std::optional<xcb_window_t> XcbConnection::topLevelOf(xcb_window_t window) const {
    for (int depth = 0; depth < 16 && window != XCB_NONE; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree || tree->parent == XCB_NONE)
            return std::nullopt;
        if (tree->parent == root())
            return window;
        window = tree->parent;
    }
    return std::nullopt;
}

} // namespace qv::x11

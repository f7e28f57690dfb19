#include "platform/x11/display_server_fence.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>

namespace qv {

std::unique_ptr<DisplayServerFence> DisplayServerFence::forApplication() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::unique_ptr<DisplayServerFence>(new DisplayServerFence(x11->connection()));
}

DisplayServerFence::DisplayServerFence(xcb_connection_t* connection) : m_connection(connection) {}

DisplayServerFence::~DisplayServerFence() {
    if (m_placed)
        xcb_discard_reply(m_connection, m_sequence);
}

void DisplayServerFence::place() {
    if (m_placed)
        xcb_discard_reply(m_connection, m_sequence);
    // The smallest request with a reply: the server answers it after everything before it.
    m_sequence = xcb_get_input_focus(m_connection).sequence;
    m_placed = true;
    xcb_flush(m_connection);
}

bool DisplayServerFence::passed() {
    if (!m_placed)
        return true;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Reads what the server has sent without blocking; Qt's event reader may have read it already.
    if (!xcb_poll_for_reply(m_connection, m_sequence, &reply, &error) && !xcb_connection_has_error(m_connection))
        return false;
    std::free(reply);
    std::free(error);
    m_placed = false;
    return true;
}

} // namespace qv

#include "platform/x11/x11_compositing.h"

#include "platform/x11/xcb_connection.h"

namespace qv {

bool isCompositingManagerRunning(const QString& xDisplay) {
    auto connection = x11::XcbConnection::open(xDisplay);
    if (!connection)
        return false;
    xcb_connection_t* c = (*connection)->get();
    const QByteArray name = QByteArray("_NET_WM_CM_S") + QByteArray::number((*connection)->screenNumber());
    x11::XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    x11::XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace qv

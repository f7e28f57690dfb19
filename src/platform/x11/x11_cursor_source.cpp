#include "platform/x11/x11_cursor_source.h"

#include "base/logging.h"
#include "platform/x11/xcb_connection.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <xcb/xfixes.h>

#include <cstring>
#include <deque>

namespace qv {
namespace {

constexpr size_t cachedCursors = 32;

ScreenCursor makeCursor(quint32 serial, QString name, int width, int height, QPoint hotSpot,
                        const uint32_t* pixels) {
    ScreenCursor cursor;
    cursor.serial = serial;
    cursor.name = std::move(name);
    cursor.hotSpot = hotSpot;
    cursor.pixelData = QByteArray(reinterpret_cast<const char*>(pixels), qsizetype(width) * height * 4);
    cursor.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        std::memcpy(cursor.image.scanLine(y), pixels + qsizetype(y) * width, size_t(width) * 4);
    return cursor;
}

struct CursorTheme {
    QByteArray name; // empty: the "default" theme
    int size = 0;
};

// The theme and size libXcursor picks for the applications of this display.
CursorTheme readCursorTheme(const QString& displayName) {
    CursorTheme theme;
    Display* display = XOpenDisplay(displayName.toLocal8Bit().constData());
    if (!display)
        return theme;
    theme.name = QByteArray(XcursorGetTheme(display));
    theme.size = XcursorGetDefaultSize(display);
    XCloseDisplay(display);
    return theme;
}

} // namespace

class X11CursorSource::Connection {
public:
    Connection(std::unique_ptr<x11::XcbConnection> connection, CursorTheme theme)
        : m_connection(std::move(connection)), m_theme(std::move(theme)) {}

    std::optional<ScreenCursor> current() {
        xcb_connection_t* c = m_connection->get();
        // A round trip first, so that every cursor change the server made before now has arrived.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        const uint8_t notifyEvent = xcb_get_extension_data(c, &xcb_xfixes_id)->first_event + XCB_XFIXES_CURSOR_NOTIFY;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == notifyEvent)
                m_shownSerial = reinterpret_cast<xcb_xfixes_cursor_notify_event_t*>(event)->cursor_serial;
            std::free(event);
        }
        if (m_shownSerial) {
            for (const ScreenCursor& cursor : m_cache)
                if (cursor.serial == *m_shownSerial)
                    return cursor;
        }
        return fetch();
    }

    std::optional<ScreenCursor> theme(const QStringList& names) const {
        for (const QString& name : names) {
            XcursorImage* image = XcursorLibraryLoadImage(name.toLatin1().constData(),
                                                          m_theme.name.isEmpty() ? nullptr : m_theme.name.constData(),
                                                          m_theme.size);
            if (!image)
                continue;
            ScreenCursor cursor = makeCursor(0, name, int(image->width), int(image->height),
                                             QPoint(int(image->xhot), int(image->yhot)), image->pixels);
            XcursorImageDestroy(image);
            return cursor;
        }
        return std::nullopt;
    }

private:
    std::optional<ScreenCursor> fetch() {
        xcb_connection_t* c = m_connection->get();
        x11::XcbReply<xcb_xfixes_get_cursor_image_and_name_reply_t> reply(xcb_xfixes_get_cursor_image_and_name_reply(
            c, xcb_xfixes_get_cursor_image_and_name(c), nullptr));
        if (!reply)
            return std::nullopt;
        const QString name = QString::fromLatin1(xcb_xfixes_get_cursor_image_and_name_name(reply.get()),
                                                 xcb_xfixes_get_cursor_image_and_name_name_length(reply.get()));
        ScreenCursor cursor = makeCursor(reply->cursor_serial, name, reply->width, reply->height,
                                         QPoint(reply->xhot, reply->yhot),
                                         xcb_xfixes_get_cursor_image_and_name_cursor_image(reply.get()));
        m_shownSerial = cursor.serial;
        m_cache.push_back(cursor);
        if (m_cache.size() > cachedCursors)
            m_cache.pop_front();
        return cursor;
    }

    std::unique_ptr<x11::XcbConnection> m_connection;
    CursorTheme m_theme;
    std::optional<quint32> m_shownSerial;
    std::deque<ScreenCursor> m_cache;
};

Expected<std::unique_ptr<X11CursorSource>> X11CursorSource::open(const QString& xDisplay) {
    auto connection = x11::XcbConnection::open(xDisplay);
    if (!connection)
        return connection.error();
    xcb_connection_t* c = (*connection)->get();
    if (!(*connection)->hasExtension(&xcb_xfixes_id))
        return Error{QStringLiteral("X11"), 1, QStringLiteral("The X server has no XFixes extension")};
    x11::XcbReply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    if (!version || version->major_version < 2)
        return Error{QStringLiteral("X11"), 1, QStringLiteral("The X server's XFixes cannot tell cursor names")};
    xcb_xfixes_select_cursor_input(c, (*connection)->root(), XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    CursorTheme theme = readCursorTheme((*connection)->displayName());
    QV_LOG_INFO("Cursor theme: {}, size {}", theme.name.isEmpty() ? QStringLiteral("default") : QString::fromLocal8Bit(theme.name),
                theme.size);
    return std::unique_ptr<X11CursorSource>(
        new X11CursorSource(std::make_unique<Connection>(std::move(*connection), std::move(theme))));
}

X11CursorSource::X11CursorSource(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) {}

X11CursorSource::~X11CursorSource() = default;

std::optional<ScreenCursor> X11CursorSource::currentCursor() {
    return m_connection->current();
}

std::optional<ScreenCursor> X11CursorSource::themeCursor(const QStringList& names) const {
    return m_connection->theme(names);
}

} // namespace qv

#pragma once

#include "base/expected.h"
#include "platform/x11/screen_cursor_source.h"

#include <memory>

namespace qv {

// The cursor of an X server through XFixes: the image and name of the cursor shown, fetched
// only when the server reports a new cursor (each image it shows has its own serial number; the
// last images met are kept by serial). Theme images come from the Xcursor theme and size the
// server's clients use (XCURSOR_THEME and XCURSOR_SIZE, else the Xcursor resources, else the
// "default" theme at a size derived from the screen's resolution), as libXcursor loads them for
// applications, so a theme cursor an application shows has the same pixels.
class X11CursorSource final : public ScreenCursorSource {
public:
    // xDisplay: an X display name such as ":0"; empty means $DISPLAY. Fails when the server
    // cannot be reached or has no XFixes 4.
    static Expected<std::unique_ptr<X11CursorSource>> open(const QString& xDisplay = {});
    ~X11CursorSource() override;

    std::optional<ScreenCursor> currentCursor() override;
    std::optional<ScreenCursor> themeCursor(const QStringList& names) const override;

private:
    class Connection;
    explicit X11CursorSource(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};

} // namespace qv

#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// A cursor image as the display shows it.
struct ScreenCursor {
    // The server's number of the image shown; 0 for an image read from the cursor theme.
    quint32 serial = 0;
    // The name the application created the cursor by ("left_ptr", "xterm", "pointer"); empty
    // when it was made from a picture of its own.
    QString name;
    // Premultiplied ARGB; its pixels are those of pixelData.
    QImage image;
    // The hot spot in pixels from the image's top-left corner.
    QPoint hotSpot;
    // The image's pixels as the server holds them, one premultiplied ARGB 32-bit word per pixel
    // in native byte order, row after row: what identifies the image.
    QByteArray pixelData;
};

// The cursor shown on the display, and the images of the desktop's cursor theme.
class ScreenCursorSource {
public:
    virtual ~ScreenCursorSource() = default;

    // The cursor shown now, over whichever application; none when it cannot be read. Call from
    // one thread at a time.
    virtual std::optional<ScreenCursor> currentCursor() = 0;
    // The theme's image under the first of the names the theme has, at the size applications
    // load it; none when the theme has none of them.
    virtual std::optional<ScreenCursor> themeCursor(const QStringList& names) const = 0;
};

} // namespace qv

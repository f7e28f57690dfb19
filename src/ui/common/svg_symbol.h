#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qv {

// The text of one of our SVG files (a resource path such as ":/sidebar/gear.svg"); empty when
// it is missing. Each window family recolours the text its own way before drawing it.
QByteArray readSvgFile(const QString& path);

// Draws SVG text on a clear image `pixels` big, scaled to fit and centred, at `opacity`.
// Text that is no SVG gives the clear image.
QImage renderSvgImage(const QByteArray& svg, QSize pixels, qreal opacity = 1.0);
// The same as a pixmap of `pixels` device pixels shown at `devicePixelRatio`.
QPixmap renderSvgPixmap(const QByteArray& svg, QSize pixels, qreal devicePixelRatio = 1.0, qreal opacity = 1.0);

} // namespace qv

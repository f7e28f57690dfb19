#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace qv {

// The text of one of our SVG files (a resource path such as ":/sidebar/gear.svg"); empty when
// it is missing.
QByteArray readSvgFile(const QString& path);

// Draws SVG text on a clear image `pixels` big, scaled to fit and centred, at `opacity`.
// Text that is no SVG gives the clear image.
QImage renderSvgImage(const QByteArray& svg, QSize pixels, qreal opacity = 1.0);
// The same as a pixmap of `pixels` device pixels shown at `devicePixelRatio`.
QPixmap renderSvgPixmap(const QByteArray& svg, QSize pixels, qreal devicePixelRatio = 1.0, qreal opacity = 1.0);

// SVG text drawn in one colour: what the file paints in "currentColor" takes `color`, its
// opacity included.
QPixmap renderTintedSvgPixmap(QByteArray svg, const QColor& color, QSize pixels, qreal devicePixelRatio = 1.0);
// One of our SVG files in one colour as a button's icon `size` pixels square, sharp at both
// common pixel ratios.
QIcon tintedSvgIcon(const QString& path, const QColor& color, int size);

} // namespace qv

#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace qv {

// One of our SVG symbols (resources/settings-icons, named after the symbol, e.g.
// "gearshape") drawn at `side` logical pixels in `color` ("currentColor" in the file).
// An unknown name gives an empty pixmap.
QPixmap symbolPixmap(const QString& name, int side, const QColor& color, qreal devicePixelRatio = 1.0);

// The application's icon.
QPixmap applicationIconPixmap(int side, qreal devicePixelRatio = 1.0);

} // namespace qv

#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qv {

// The timeline's symbols (our own SVGs, named after the symbols they stand for), drawn in one
// colour at a size in points. Kept once drawn.
QPixmap timelineIcon(const QString& symbol, const QColor& color, double size, qreal devicePixelRatio = 1);
// A symbol for menus and buttons, in the text colour of the palette (greyed when disabled), drawn
// `size` points square (and twice that for dense screens).
QIcon timelineIcon(const QString& symbol, int size = 16);

} // namespace qv

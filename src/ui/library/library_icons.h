#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qv {

// The library panels' symbols (resources/library/<name>.svg), drawn in `color`, with the
// details cut out of filled symbols drawn in `detail`.
QPixmap librarySymbol(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0,
                      const QColor& detail = Qt::white);
QIcon librarySymbolIcon(const QString& name, const QColor& color, int size = 16, const QColor& detail = Qt::white);

// Colours of the pickers: the built-in swatches' mark, the custom images' mark and drop zone.
inline const QColor libraryAccentColor{0x63, 0x66, 0xF1};
inline const QColor librarySelectionGreen{0x22, 0xC5, 0x5E};

} // namespace qv

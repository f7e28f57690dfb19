#pragma once

#include "ui/common/hex_color.h"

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

} // namespace qv

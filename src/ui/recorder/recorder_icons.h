#pragma once

#include "ui/common/hex_color.h"

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

namespace qv {

// The recorder windows' symbols (resources/recorder/<name>.svg, named after the symbols the
// windows use), drawn in one colour: dark parts of a symbol take the colour, white parts cut
// it (the slash of "mic.slash.fill").
QPixmap recorderSymbol(const QString& name, const QColor& colour, QSize size, qreal devicePixelRatio = 1);
// Draws a symbol scaled to fit the rectangle, keeping its aspect ratio.
void paintRecorderSymbol(QPainter& painter, const QString& name, const QColor& colour, const QRectF& rectangle);
// The application icon in full colour.
QPixmap appIconImage(QSize size, qreal devicePixelRatio = 1);

// Colours shared by the recorder windows; the accent is AppColor::appAccent().
namespace RecorderColors {
// The start and stop symbols of the launcher's main button.
inline const QColor recordSymbol = QColor::fromRgbF(0.8f, 0.5f, 0.8f);
} // namespace RecorderColors

} // namespace qv

#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>

class QFont;
class QImage;
class QWidget;

namespace qv::test {

// Grabs the widget as it is drawn now and writes it to the build's screenshots folder as
// <name>.png; returns the file's path, empty when it could not be written.
QString saveScreenshot(QWidget& widget, const QString& name);
// Writes a picture made otherwise (a rendered frame) there in the same way.
QString saveScreenshot(const QImage& picture, const QString& name);

// The widget as it is drawn now.
QImage grabbed(QWidget& widget);

// Whether each of red, green and blue lies within `tolerance` of the colour's.
bool isNear(const QColor& colour, const QColor& target, int tolerance = 24);
// The pixels inside `area` (clipped to the picture) whose colour passes `matches`.
int countPixels(const QImage& picture, const QRect& area, const std::function<bool(const QColor&)>& matches);
// The share of the pixels inside `area` (clipped to the picture) that are not near `colour`:
// how much of something else stands over a plain-coloured place; 1 when no pixel lies inside.
double shareNotNear(const QImage& picture, const QRect& area, const QColor& colour, int tolerance = 10);

// Reads a painted text: whether the picture shows, inside `box`, just `text` drawn there with
// the font, colour and alignment (QPainter::drawText(box, alignment, text)) over the box's
// own background, as far as the box lies in the picture. Another text, a cut one or none at
// all does not match.
bool showsText(const QImage& picture, const QRectF& box, const QString& text, const QFont& font, const QColor& colour,
               int alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The same for a text drawn from a baseline point (QPainter::drawText(origin, text)).
bool showsTextAt(const QImage& picture, QPointF origin, const QString& text, const QFont& font, const QColor& colour);

} // namespace qv::test

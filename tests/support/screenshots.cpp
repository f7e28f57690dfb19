#include "support/screenshots.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace qv::test {

QString saveScreenshot(QWidget& widget, const QString& name) {
    return saveScreenshot(grabbed(widget), name);
}

QImage grabbed(QWidget& widget) {
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool isNear(const QColor& colour, const QColor& target, int tolerance) {
    return std::abs(colour.red() - target.red()) <= tolerance && std::abs(colour.green() - target.green()) <= tolerance &&
           std::abs(colour.blue() - target.blue()) <= tolerance;
}

int countPixels(const QImage& picture, const QRect& area, const std::function<bool(const QColor&)>& matches) {
    const QRect inside = area & picture.rect();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += matches(picture.pixelColor(x, y)) ? 1 : 0;
    return count;
}

double shareNotNear(const QImage& picture, const QRect& area, const QColor& colour, int tolerance) {
    const QRect inside = area & picture.rect();
    if (inside.isEmpty())
        return 1;
    const int near = countPixels(picture, inside, [&](const QColor& pixel) { return isNear(pixel, colour, tolerance); });
    return 1 - double(near) / (double(inside.width()) * inside.height());
}

QString saveScreenshot(const QImage& picture, const QString& name) {
    const QString folder = QStringLiteral(QV_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return picture.save(path) ? path : QString();
}

namespace {

// Paints the text over the box's background, as `draw` puts it, and compares with the picture.
bool matchesPainted(const QImage& picture, const QRect& box, const std::function<void(QPainter&)>& draw) {
    // The part of the box in the picture; the text must show there as far as it reaches.
    const QRect inside = box & picture.rect();
    if (inside.isEmpty())
        return false;
    const QImage shown = picture.copy(inside).convertToFormat(QImage::Format_ARGB32);
    // The background: the colour most of the box's border has.
    QHash<QRgb, int> border;
    for (int x = 0; x < shown.width(); ++x) {
        ++border[shown.pixel(x, 0)];
        ++border[shown.pixel(x, shown.height() - 1)];
    }
    QRgb background = shown.pixel(0, 0);
    for (auto it = border.cbegin(); it != border.cend(); ++it)
        if (it.value() > border.value(background))
            background = it.key();
    QImage painted(shown.size(), QImage::Format_ARGB32);
    painted.fill(background);
    {
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-inside.topLeft());
        draw(painter);
    }
    // Compared around the text only: a line crossing the box elsewhere is no other text.
    QRect text;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixel(x, y) != background)
                text |= QRect(x, y, 1, 1);
    if (text.isEmpty())
        return false;
    text = text.adjusted(-2, -2, 2, 2) & painted.rect();
    int ink = 0;
    int differing = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x) {
            const QColor want = painted.pixelColor(x, y);
            ink += want.rgb() != QColor(background).rgb() ? 1 : 0;
            differing += isNear(shown.pixelColor(x, y), want, 48) ? 0 : 1;
        }
    // A stray pixel of a neighbour's antialiasing is no other text.
    return differing <= std::max(2, ink / 50);
}

} // namespace

bool showsText(const QImage& picture, const QRectF& box, const QString& text, const QFont& font, const QColor& colour,
               int alignment) {
    return matchesPainted(picture, box.toAlignedRect(), [&](QPainter& painter) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(box, alignment, text);
    });
}

bool showsTextAt(const QImage& picture, QPointF origin, const QString& text, const QFont& font, const QColor& colour) {
    const QFontMetricsF metrics(font);
    const QRectF box(origin.x() - 1, origin.y() - metrics.ascent(), metrics.horizontalAdvance(text) + 2,
                     metrics.ascent() + metrics.descent());
    return matchesPainted(picture, box.toAlignedRect(), [&](QPainter& painter) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(origin, text);
    });
}

} // namespace qv::test

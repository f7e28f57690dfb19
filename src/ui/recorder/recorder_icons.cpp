#include "ui/recorder/recorder_icons.h"

#include "ui/common/svg_symbol.h"

#include <QHash>
#include <QImage>
#include <QPainter>

namespace qv {

namespace {

QImage renderSymbol(const QString& name, QSize pixels) {
    return renderSvgImage(readSvgFile(QStringLiteral(":/recorder/%1.svg").arg(name)), pixels);
}

} // namespace

QPixmap recorderSymbol(const QString& name, const QColor& colour, QSize size, qreal devicePixelRatio) {
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    const QString key = QStringLiteral("%1|%2|%3x%4").arg(name, colour.name(QColor::HexArgb)).arg(pixels.width()).arg(pixels.height());
    static QHash<QString, QPixmap> cache;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QImage image = renderSymbol(name, pixels);
    // Dark ink becomes the colour; white ink, which the slashes use to cut, becomes clear.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(qUnpremultiply(line[x]));
            const double ink = pixel.alphaF() * (1.0 - pixel.lightnessF()) * colour.alphaF();
            QColor out = colour;
            out.setAlphaF(float(ink));
            line[x] = qPremultiply(out.rgba());
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

void paintRecorderSymbol(QPainter& painter, const QString& name, const QColor& colour, const QRectF& rectangle) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize size = rectangle.size().toSize();
    painter.drawPixmap(rectangle.topLeft(), recorderSymbol(name, colour, size, ratio));
}

QPixmap appIconImage(QSize size, qreal devicePixelRatio) {
    QPixmap pixmap = QPixmap::fromImage(renderSymbol(QStringLiteral("AppIcon"), (QSizeF(size) * devicePixelRatio).toSize()));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace qv

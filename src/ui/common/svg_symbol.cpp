#include "ui/common/svg_symbol.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace qv {

QByteArray readSvgFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage renderSvgImage(const QByteArray& svg, QSize pixels, qreal opacity) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(QSizeF(pixels), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(QPointF((pixels.width() - fitted.width()) / 2,
                                             (pixels.height() - fitted.height()) / 2),
                                     fitted));
    return image;
}

QPixmap renderSvgPixmap(const QByteArray& svg, QSize pixels, qreal devicePixelRatio, qreal opacity) {
    QPixmap pixmap = QPixmap::fromImage(renderSvgImage(svg, pixels, opacity));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPixmap renderTintedSvgPixmap(QByteArray svg, const QColor& color, QSize pixels, qreal devicePixelRatio) {
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    return renderSvgPixmap(svg, pixels, devicePixelRatio, color.alphaF());
}

QIcon tintedSvgIcon(const QString& path, const QColor& color, int size) {
    const QByteArray svg = readSvgFile(path);
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(renderTintedSvgPixmap(svg, color, QSize(size, size) * ratio, ratio));
    return icon;
}

} // namespace qv

#include "ui/library/library_icons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace qv {

QPixmap librarySymbol(const QString& name, const QColor& color, int size, qreal devicePixelRatio,
                      const QColor& detail) {
    QFile file(QStringLiteral(":/library/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    svg.replace("#ffffff", detail.name(QColor::HexRgb).toLatin1());
    svg.replace("#000000", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon librarySymbolIcon(const QString& name, const QColor& color, int size, const QColor& detail) {
    QIcon icon;
    icon.addPixmap(librarySymbol(name, color, size, 1.0, detail));
    icon.addPixmap(librarySymbol(name, color, size, 2.0, detail));
    return icon;
}

} // namespace qv

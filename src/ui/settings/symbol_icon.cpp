#include "ui/settings/symbol_icon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace qv {

namespace {

QPixmap render(const QByteArray& svg, int side, qreal devicePixelRatio) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QByteArray symbolFile(const QString& name) {
    QFile file(QStringLiteral(":/settings-icons/%1.svg").arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QPixmap symbolPixmap(const QString& name, int side, const QColor& color, qreal devicePixelRatio) {
    QByteArray svg = symbolFile(name);
    if (svg.isEmpty()) return {};
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    if (color.alpha() < 255)
        svg.replace("<svg ", QByteArray("<svg opacity=\"") + QByteArray::number(color.alphaF()) + "\" ");
    return render(svg, side, devicePixelRatio);
}

QPixmap applicationIconPixmap(int side, qreal devicePixelRatio) {
    return render(symbolFile(QStringLiteral("quorvex")), side, devicePixelRatio);
}

} // namespace qv

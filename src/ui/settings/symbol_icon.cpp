#include "ui/settings/symbol_icon.h"

#include "ui/common/svg_symbol.h"

namespace qv {

namespace {

QPixmap render(const QByteArray& svg, int side, qreal devicePixelRatio) {
    if (svg.isEmpty()) return {};
    return renderSvgPixmap(svg, QSize(side, side) * devicePixelRatio, devicePixelRatio);
}

QByteArray symbolFile(const QString& name) {
    return readSvgFile(QStringLiteral(":/settings-icons/%1.svg").arg(name));
}

} // namespace

QPixmap symbolPixmap(const QString& name, int side, const QColor& color, qreal devicePixelRatio) {
    const QByteArray svg = symbolFile(name);
    if (svg.isEmpty()) return {};
    return renderTintedSvgPixmap(svg, color, QSize(side, side) * devicePixelRatio, devicePixelRatio);
}

QPixmap applicationIconPixmap(int side, qreal devicePixelRatio) {
    return render(symbolFile(QStringLiteral("quorvex")), side, devicePixelRatio);
}

} // namespace qv

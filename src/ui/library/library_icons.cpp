#include "ui/library/library_icons.h"

#include "ui/common/svg_symbol.h"

namespace qv {

QPixmap librarySymbol(const QString& name, const QColor& color, int size, qreal devicePixelRatio,
                      const QColor& detail) {
    QByteArray svg = readSvgFile(QStringLiteral(":/library/") + name + QStringLiteral(".svg"));
    if (svg.isEmpty())
        return {};
    svg.replace("#ffffff", detail.name(QColor::HexRgb).toLatin1());
    svg.replace("#000000", color.name(QColor::HexRgb).toLatin1());
    return renderSvgPixmap(svg, QSize(size, size) * devicePixelRatio, devicePixelRatio, color.alphaF());
}

QIcon librarySymbolIcon(const QString& name, const QColor& color, int size, const QColor& detail) {
    QIcon icon;
    icon.addPixmap(librarySymbol(name, color, size, 1.0, detail));
    icon.addPixmap(librarySymbol(name, color, size, 2.0, detail));
    return icon;
}

} // namespace qv

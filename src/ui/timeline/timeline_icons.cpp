#include "ui/timeline/timeline_icons.h"

#include "base/logging.h"
#include "ui/common/svg_symbol.h"

#include <QApplication>
#include <QHash>
#include <QPalette>

#include <cmath>

namespace qv {
namespace {

QByteArray svgSource(const QString& symbol) {
    static QHash<QString, QByteArray> sources;
    const auto found = sources.constFind(symbol);
    if (found != sources.constEnd())
        return *found;
    const QByteArray source = readSvgFile(QStringLiteral(":/icons/timeline/%1.svg").arg(symbol));
    if (source.isEmpty())
        QV_LOG_WARNING("Timeline icon {} is missing", symbol.toStdString());
    sources.insert(symbol, source);
    return source;
}

} // namespace

QPixmap timelineIcon(const QString& symbol, const QColor& color, double size, qreal devicePixelRatio) {
    static QHash<QString, QPixmap> drawn;
    const int pixels = std::max(1, int(std::ceil(size * devicePixelRatio)));
    const QString key = QStringLiteral("%1|%2|%3").arg(symbol, color.name(QColor::HexArgb)).arg(pixels);
    const auto found = drawn.constFind(key);
    if (found != drawn.constEnd())
        return *found;
    const QPixmap pixmap = renderTintedSvgPixmap(svgSource(symbol), color, QSize(pixels, pixels), devicePixelRatio);
    drawn.insert(key, pixmap);
    return pixmap;
}

QIcon timelineIcon(const QString& symbol, int size) {
    const QPalette palette = QApplication::palette();
    QIcon icon;
    for (const int pixels : {size, 2 * size}) {
        icon.addPixmap(timelineIcon(symbol, palette.color(QPalette::Active, QPalette::WindowText), pixels), QIcon::Normal);
        icon.addPixmap(timelineIcon(symbol, palette.color(QPalette::Disabled, QPalette::WindowText), pixels),
                       QIcon::Disabled);
    }
    return icon;
}

} // namespace qv

#include "ui/common/named_colors.h"

#include <QWidget>

namespace qv {

namespace NamedColor {

QColor primaryText() {
    return QColor(0, 0, 0);
}
QColor secondaryText() {
    return QColor(0, 0, 0, 128);
}
QColor tertiaryText() {
    return QColor(0, 0, 0, 64);
}
QColor gray() {
    return QColor(142, 142, 147);
}
QColor separator() {
    return QColor(0, 0, 0, 26);
}
QColor red() {
    return QColor(255, 59, 48);
}
QColor orange() {
    return QColor(255, 149, 0);
}
QColor yellow() {
    return QColor(255, 204, 0);
}
QColor green() {
    return QColor(52, 199, 89);
}
QColor blue() {
    return QColor(0, 122, 255);
}
QColor purple() {
    return QColor(175, 82, 222);
}
QColor focusRing() {
    return QColor(0, 95, 204);
}

} // namespace NamedColor

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget.setPalette(palette);
}

QString styleSheetColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()).arg(rgb.alpha());
}

} // namespace qv

#include "ui/common/hex_color.h"

namespace qv {

QColor mixedColor(const QColor& from, const QColor& to, double amount) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [amount](float x, float y) { return x + (y - x) * float(amount); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

QColor colorFromHex(const QString& hex) {
    qsizetype first = 0;
    qsizetype last = hex.size();
    while (first < last && !hex.at(first).isLetterOrNumber())
        ++first;
    while (last > first && !hex.at(last - 1).isLetterOrNumber())
        --last;
    const QString trimmed = hex.mid(first, last - first);

    // Reads the leading hexadecimal digits (after an optional 0x) and stops at the first other
    // character; the length that decides the form is the whole trimmed text's.
    quint64 value = 0;
    qsizetype position = 0;
    if (trimmed.size() >= 2 && trimmed.at(0) == QLatin1Char('0') &&
        (trimmed.at(1) == QLatin1Char('x') || trimmed.at(1) == QLatin1Char('X')))
        position = 2;
    for (; position < trimmed.size(); ++position) {
        const char16_t c = trimmed.at(position).unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        value = value * 16 + quint64(digit);
    }

    int alpha = 255, red = 0, green = 0, blue = 0;
    switch (trimmed.size()) {
    case 8:
        alpha = int((value >> 24) & 255);
        red = int((value >> 16) & 255);
        green = int((value >> 8) & 255);
        blue = int(value & 255);
        break;
    case 6:
        red = int((value >> 16) & 255);
        green = int((value >> 8) & 255);
        blue = int(value & 255);
        break;
    case 3:
        red = int((value >> 8) & 15) * 17;
        green = int((value >> 4) & 15) * 17;
        blue = int(value & 15) * 17;
        break;
    default:
        break;
    }
    return QColor(red, green, blue, alpha);
}

namespace AppColor {

// Function-local statics: built once, thread-safe on first use.
const QColor& appAccent() {
    static const QColor color = colorFromHex(QStringLiteral("#6366F1"));
    return color;
}
const QColor& selectionGreen() {
    static const QColor color = colorFromHex(QStringLiteral("#22C55E"));
    return color;
}
const QColor& zoomTrack() {
    static const QColor color = colorFromHex(QStringLiteral("#6366F1"));
    return color;
}
const QColor& layoutTrack() {
    static const QColor color = colorFromHex(QStringLiteral("#14B8A6"));
    return color;
}
const QColor& videoTrack() {
    static const QColor color = colorFromHex(QStringLiteral("#0EA5E9"));
    return color;
}

} // namespace AppColor

} // namespace qv

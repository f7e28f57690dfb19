#include "library/built_in_backgrounds.h"

#include <cctype>

namespace qv {

const QStringList& builtInSolidColors() {
    static const QStringList colors = {
        "#FFD966", "#F2D388", "#FCE38A", "#FFF6BD", "#D3756B", "#F0997D", "#FEBE8C", "#FFC3A1",
        "#D14D72", "#FF8080", "#FF9B9B", "#FFABAB", "#E8A0BF", "#FEBBCC", "#FCC8D1", "#FFC5C5",
        "#67729D", "#7C93C3", "#8EA7E9", "#95BDFF", "#A084DC", "#B2A4FF", "#DBC4F0", "#E5D1FA",
        "#61876E", "#609966", "#A6BB8D", "#ABC4AA", "#967E76", "#D7C0AE", "#EEE3CB", "#FFF3E2",
        "#525E75", "#545B77", "#7B8FA1", "#9E9FA5", "#000000", "#FFFFFF",
    };
    return colors;
}

const QStringList& builtInWallpaperNames() {
    static const QStringList names = {"custom_1", "custom_2", "custom_3", "custom_4",
                                      "custom_5", "custom_6", "custom_7", "custom_8"};
    return names;
}

QColor colorFromColorString(const QString& text) {
    QString digits = text.trimmed().remove('#');
    if (digits.startsWith("0x", Qt::CaseInsensitive))
        digits = digits.mid(2);
    qsizetype length = 0;
    while (length < digits.size() && digits[length].unicode() < 128 && std::isxdigit(digits[length].unicode()))
        ++length;
    // Like a scanner, an over-long number saturates; only its low 24 bits are used.
    bool ok = false;
    quint64 value = length ? digits.left(length).toULongLong(&ok, 16) : 0;
    if (length && !ok)
        value = ~quint64(0);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString wallpaperResourcePath(const QString& name) {
    return QStringLiteral(":/wallpapers/%1.webp").arg(name);
}

QString wallpaperPreviewResourcePath(const QString& name) {
    return QStringLiteral(":/wallpapers/%1_preview.png").arg(name);
}

} // namespace qv

#include "library/gradient_style.h"

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qv {

namespace {

// Decimal integer with an optional sign and digits only, fitting in 64 bits.
std::optional<qint64> readDecimal(const QString& text) {
    const QString digits = text.startsWith('+') || text.startsWith('-') ? text.mid(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// Hexadecimal integer with an optional leading "+", fitting in a signed 64-bit integer.
std::optional<qint64> readHexadecimal(const QString& text) {
    const QString digits = text.startsWith('+') ? text.mid(1) : text;
    const auto isHexDigit = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 16);
    return ok ? std::optional(value) : std::nullopt;
}

QColor colorFromBits(qint64 value) {
    return QColor::fromRgbF(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                            float(value & 0xFF) / 255.0f, 1.0f);
}

GradientStyle preset(std::initializer_list<std::pair<unsigned, double>> stops) {
    GradientStyle style{45, {}};
    for (const auto& [rgb, position] : stops)
        style.colors.push_back({colorFromBits(rgb), position});
    return style;
}

} // namespace

std::optional<GradientColor> GradientColor::fromString(const QString& text) {
    const QStringList parts = text.split('-', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<qint64> rgb = readHexadecimal(parts[0]);
    const std::optional<qint64> position = readDecimal(parts[1]);
    if (!rgb || !position)
        return std::nullopt;
    return GradientColor{colorFromBits(*rgb), double(*position)};
}

QString GradientColor::stringValue() const {
    return QString::asprintf("%02X%02X%02X-%d", color.red(), color.green(), color.blue(), int(stop));
}

std::optional<GradientStyle> GradientStyle::fromString(const QString& text) {
    const QStringList pieces = text.split(':', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<qint64> angle = readDecimal(pieces[0]);
    if (!angle)
        return std::nullopt;
    GradientStyle style{double(*angle), {}};
    for (const QString& piece : pieces[1].split('|', Qt::SkipEmptyParts))
        if (std::optional<GradientColor> stop = GradientColor::fromString(piece))
            style.colors.push_back(*stop);
    return style;
}

QString GradientStyle::stringValue() const {
    QStringList stops;
    for (const GradientColor& stop : colors)
        stops << stop.stringValue();
    return QString::number(qint64(std::trunc(angle))) + ':' + stops.join('|');
}

const std::vector<GradientStyle>& GradientStyle::presets() {
    static const std::vector<GradientStyle> all = {
        preset({{0xEC4899, 0}, {0xEF4444, 50}, {0xEAB308, 100}}),
        preset({{0xCA8A04, 0}, {0xDC2626, 100}}),
        preset({{0xF43F5E, 0}, {0xF87171, 50}, {0xEF4444, 100}}),
        preset({{0xFDA4AF, 0}, {0xF43F5E, 100}}),
        preset({{0xFB923C, 0}, {0xFB7185, 100}}),
        preset({{0xFB7185, 0}, {0xFDBA74, 100}}),
        preset({{0xFECACA, 0}, {0xFCA5A5, 50}, {0xFEF08A, 100}}),
        preset({{0xC7D2FE, 0}, {0xFECACA, 50}, {0xFEF9C3, 100}}),
        preset({{0x86EFAC, 0}, {0x3B82F6, 50}, {0x9333EA, 100}}),
        preset({{0x86EFAC, 0}, {0xC084FC, 100}}),
        preset({{0xC084FC, 0}, {0xFACC15, 100}}),
        preset({{0xA5B4FC, 0}, {0xC084FC, 100}}),
        preset({{0xF9A8D4, 0}, {0xD8B4FE, 50}, {0x818CF8, 100}}),
        preset({{0xE9D5FF, 0}, {0xC084FC, 50}, {0x6B21A8, 100}}),
        preset({{0xDBEAFE, 0}, {0x93C5FD, 50}, {0x3B82F6, 100}}),
        preset({{0xA5F3FC, 0}, {0x22D3EE, 100}}),
        preset({{0x22C55E, 0}, {0x15803D, 100}}),
        preset({{0x10B981, 0}, {0x65A30D, 100}}),
        preset({{0x60A5FA, 0}, {0x34D399, 100}}),
        preset({{0xBBF7D0, 0}, {0x4ADE80, 50}, {0x22C55E, 100}}),
        preset({{0xBBF7D0, 0}, {0x22C55E, 100}}),
        preset({{0xBBF7D0, 0}, {0x86EFAC, 50}, {0x3B82F6, 100}}),
        preset({{0x99F6E4, 0}, {0xD9F99D, 100}}),
        preset({{0xFEF08A, 0}, {0xBBF7D0, 50}, {0x86EFAC, 100}}),
        preset({{0x434343, 0}, {0x000000, 100}}),
        preset({{0x111827, 0}, {0x4B5563, 100}}),
        preset({{0x868F96, 0}, {0x596164, 100}}),
        preset({{0xD7D2CC, 0}, {0x304352, 100}}),
        preset({{0x8BAAAA, 0}, {0xAE8B9C, 100}}),
        preset({{0xE5E7EB, 0}, {0x9CA3AF, 50}, {0x4B5563, 100}}),
        preset({{0xF5F7FA, 0}, {0xC3CFE2, 100}}),
        preset({{0xD5D4D0, 0}, {0xD5D4D0, 1}, {0xEEEEEC, 31}, {0xEFEEEC, 75}, {0xE9E9E7, 100}}),
    };
    return all;
}

} // namespace qv

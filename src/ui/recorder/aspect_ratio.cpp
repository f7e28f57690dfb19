#include "ui/recorder/aspect_ratio.h"

#include <cmath>
#include <limits>

namespace qv {

const QList<AspectRatio>& allAspectRatios() {
    static const QList<AspectRatio> all{AspectRatio::free, AspectRatio::r21_9, AspectRatio::r16_9, AspectRatio::r9_16,
                                        AspectRatio::r4_3, AspectRatio::r3_4,  AspectRatio::r1_1};
    return all;
}

QString rawValue(AspectRatio ratio) {
    switch (ratio) {
    case AspectRatio::free: return QStringLiteral("自定义");
    case AspectRatio::r21_9: return QStringLiteral("21:9");
    case AspectRatio::r16_9: return QStringLiteral("16:9");
    case AspectRatio::r9_16: return QStringLiteral("9:16");
    case AspectRatio::r4_3: return QStringLiteral("4:3");
    case AspectRatio::r3_4: return QStringLiteral("3:4");
    case AspectRatio::r1_1: return QStringLiteral("1:1");
    }
    return {};
}

std::optional<AspectRatio> aspectRatioFromRaw(const QString& raw) {
    for (AspectRatio ratio : allAspectRatios())
        if (rawValue(ratio) == raw)
            return ratio;
    return std::nullopt;
}

std::optional<double> widthToHeight(AspectRatio ratio) {
    switch (ratio) {
    case AspectRatio::free: return std::nullopt;
    case AspectRatio::r21_9: return 21.0 / 9.0;
    case AspectRatio::r16_9: return 16.0 / 9.0;
    case AspectRatio::r9_16: return 9.0 / 16.0;
    case AspectRatio::r4_3: return 4.0 / 3.0;
    case AspectRatio::r3_4: return 3.0 / 4.0;
    case AspectRatio::r1_1: return 1.0;
    }
    return std::nullopt;
}

namespace TypedSize {

std::optional<qint64> parseWholeNumber(const QString& text) {
    qsizetype index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        index = 1;
    }
    if (index == text.size())
        return std::nullopt;
    // Accumulate towards the negative side, which holds one more value than the positive.
    qint64 value = 0;
    for (; index < text.size(); ++index) {
        const QChar c = text[index];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

namespace {

// Whole points, truncated; a hair of tolerance so that 300 × 4/3 gives 400, not 399. Sizes stay
// within int: a larger typed number becomes the largest int, which the selection then fits to
// its display.
int clampedEdge(double value) {
    return int(std::min<double>(std::trunc(value + 1e-6), std::numeric_limits<int>::max()));
}

} // namespace

std::optional<QSize> afterTypedWidth(const QString& text, QSize current, std::optional<double> ratio) {
    const std::optional<qint64> value = parseWholeNumber(text);
    if (!value || *value < 1)
        return std::nullopt;
    const int width = clampedEdge(double(*value));
    return QSize(width, ratio ? clampedEdge(width / *ratio) : current.height());
}

std::optional<QSize> afterTypedHeight(const QString& text, QSize current, std::optional<double> ratio) {
    const std::optional<qint64> value = parseWholeNumber(text);
    if (!value || *value < 1)
        return std::nullopt;
    const int height = clampedEdge(double(*value));
    return QSize(ratio ? clampedEdge(height * *ratio) : current.width(), height);
}

std::optional<QSize> afterRatio(QSize current, AspectRatio ratio) {
    const std::optional<double> r = widthToHeight(ratio);
    if (!r)
        return std::nullopt;
    return QSize(current.width(), clampedEdge(current.width() / *r));
}

} // namespace TypedSize
} // namespace qv

#include "ui/sidebar/value_text.h"

#include <cmath>
#include <limits>

namespace qv {

namespace {

const QString notANumber = QStringLiteral("–");

QString truncatedText(double value) {
    if (!std::isfinite(value))
        return notANumber;
    const double whole = std::trunc(value);
    // 2^63 is the first double past the 64-bit range.
    constexpr double limit = 9223372036854775808.0;
    if (whole >= limit)
        return QString::number(std::numeric_limits<qint64>::max());
    if (whole < -limit)
        return QString::number(std::numeric_limits<qint64>::min());
    return QString::number(qint64(whole));
}

} // namespace

QString percentText(double fraction) {
    const QString number = truncatedText(fraction * 100.0);
    return number == notANumber ? number : number + QLatin1Char('%');
}

QString percentText(float fraction) {
    const float scaled = fraction * 100.0f;
    const QString number = truncatedText(double(scaled));
    return number == notANumber ? number : number + QLatin1Char('%');
}

QString integerText(double value) {
    return truncatedText(value);
}

QString oneDecimalText(double value) {
    return std::isfinite(value) ? QString::asprintf("%.1f", value) : notANumber;
}

QString twoDecimalText(double value) {
    return std::isfinite(value) ? QString::asprintf("%.2f", value) : notANumber;
}

QString degreesText(float radians) {
    const float degrees = (radians * 180.0f) / sidebarPi;
    const QString number = truncatedText(double(degrees));
    return number == notANumber ? number : number + QChar(0x00B0);
}

} // namespace qv

#include "base/decimal_text.h"

#include <charconv>
#include <cmath>

namespace qv {
namespace {

template <class T>
QString shortestText(T value) {
    char buffer[64];
    // Plain digits for ordinary magnitudes; exponent form where plain digits would run long.
    const T magnitude = std::fabs(value);
    const bool plain = std::isfinite(value) && (magnitude == 0 || (magnitude >= T(1e-4) && magnitude < T(1e16)));
    const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (plain && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString decimalText(double value) {
    return shortestText(value);
}

QString decimalText(float value) {
    return shortestText(value);
}

} // namespace qv

#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace qv {

// The ratio lock of the area selection. The raw value is also the menu title, shown as it is
// in every interface language.
enum class AspectRatio { free, r21_9, r16_9, r9_16, r4_3, r3_4, r1_1 };

const QList<AspectRatio>& allAspectRatios();
QString rawValue(AspectRatio ratio);
std::optional<AspectRatio> aspectRatioFromRaw(const QString& raw);
// Width ÷ height; none for the free ratio.
std::optional<double> widthToHeight(AspectRatio ratio);

// The typed-size rules of the area control bar.
namespace TypedSize {

// A whole decimal number: an optional "+" or "-" and ASCII digits only, within 64 bits.
std::optional<qint64> parseWholeNumber(const QString& text);
// The size after typing `text` into the width (or height) field of a bar showing `current`:
// none when the text is not applied (not a whole number, or below 1). With a ratio the other
// edge follows, truncated.
std::optional<QSize> afterTypedWidth(const QString& text, QSize current, std::optional<double> ratio);
std::optional<QSize> afterTypedHeight(const QString& text, QSize current, std::optional<double> ratio);
// The size after choosing a ratio: the width stays, the height follows (truncated); none for
// the free ratio, which changes nothing.
std::optional<QSize> afterRatio(QSize current, AspectRatio ratio);

} // namespace TypedSize
} // namespace qv

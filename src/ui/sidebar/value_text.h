#pragma once

#include <QString>

namespace qv {

// The value texts beside the sidebar's sliders. Fractions are truncated toward zero, never
// rounded; a value that is not finite reads "–" and one beyond the 64-bit range is pinned to
// it, so a damaged project file cannot stop a page.

// The single-precision π that the rotation texts use: the float just below π.
inline constexpr float sidebarPi = 3.14159250f;

QString percentText(double fraction);  // 0.999 → "99%"
QString percentText(float fraction);   // computed in single precision: 0.57f → "57%"
QString integerText(double value);     // 99.9 → "99"
QString oneDecimalText(double value);  // "%.1f"
QString twoDecimalText(double value);  // "%.2f"
QString degreesText(float radians);    // (radians × 180) ÷ π in single precision, "22°"

} // namespace qv

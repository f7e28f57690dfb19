#pragma once

#include <QColor>
#include <QString>

namespace qv {

// A colour from "#RRGGBB", "RRGGBB", "#AARRGGBB" or "#RGB"; non-alphanumeric characters at
// either end are ignored. Never fails: a text it cannot read gives opaque black.
QColor colorFromHex(const QString& hex);

// The colour `amount` (0 to 1) of the way from `from` to `to`, alpha included: the colour of a
// look that eases from one state to another.
QColor mixedColor(const QColor& from, const QColor& to, double amount);

// The application's brand and track colours, made once on first use.
namespace AppColor {
const QColor& appAccent();      // "#6366F1"
const QColor& selectionGreen(); // "#22C55E": a selected block
const QColor& zoomTrack();      // "#6366F1"
const QColor& layoutTrack();    // "#14B8A6"
const QColor& videoTrack();     // "#0EA5E9"
} // namespace AppColor

} // namespace qv

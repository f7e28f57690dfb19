#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace qv {

// One stop of a gradient: an opaque RGB colour at a position in percent (0 start, 100 end;
// other values are kept as they are).
struct GradientColor {
    QColor color;
    double stop = 0;

    // Parses "RRGGBB-position": hexadecimal colour (only its low 24 bits count), then a decimal
    // integer position. Nothing when either part is malformed.
    static std::optional<GradientColor> fromString(const QString& text);
    // "RRGGBB-position" with upper-case digits, channels and position truncated to integers.
    QString stringValue() const;
};

// A linear gradient as projects store it: "angle:stop|stop|...", e.g. "45:EC4899-0|EF4444-50|EAB308-100".
struct GradientStyle {
    double angle = 0; // degrees
    std::vector<GradientColor> colors;

    // Nothing unless the text is an integer angle and one stop list; malformed stops are dropped.
    static std::optional<GradientStyle> fromString(const QString& text);
    QString stringValue() const;

    // The 32 built-in gradients the background picker offers; preset 0 is a new project's.
    static const std::vector<GradientStyle>& presets();
};

} // namespace qv

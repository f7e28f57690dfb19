#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace qv {

// The colours the windows name rather than spell out: text of lesser weight, the plain grey,
// the separator line and the signal colours. One value each, the same in every window; the
// brand and track colours are AppColor's (hex_color.h).
namespace NamedColor {
QColor primaryText();   // black: a text with no colour of its own
QColor secondaryText(); // black at 50 %: a caption, a hint, a progress line
QColor tertiaryText();  // black at 25 %
QColor gray();          // (142, 142, 147): the plain grey of outlines, ticks and dimmed symbols
QColor separator();     // black at 10 %: a divider line
QColor red();           // (255, 59, 48)
QColor orange();        // (255, 149, 0)
QColor yellow();        // (255, 204, 0)
QColor green();         // (52, 199, 89)
QColor blue();          // (0, 122, 255)
QColor purple();        // (175, 82, 222)
// (0, 95, 204): where the keyboard focus is (focus_ring.h); apart from the brand's indigo on a
// selected control and from every border, readable on white and on the black recording bar.
QColor focusRing();
} // namespace NamedColor

// The colour at `alpha` times its own opacity: "grey at 30 %".
QColor withAlpha(QColor color, double alpha);

// Draws the widget's own text (a label's, a button's, a field's) in the colour, in every state.
void setTextColor(QWidget& widget, const QColor& color);

// The colour as a style sheet writes it, opacity included: "rgba(0, 0, 0, 128)".
QString styleSheetColor(const QColor& color);

} // namespace qv

#pragma once

#include <QFont>

namespace qv {

// The application's text styles: each one size and weight, in the application's family, so a
// text named by its style looks the same in every window. Sizes are in pixels, the unit every
// other length of the windows is given in.
enum class TextStyle {
    LargeTitle,  // 26
    Title,       // 22
    Title2,      // 17
    Headline,    // 14, bold
    Body,        // 13: the application's font, so a text with no style of its own
    Subheadline, // 11
    Footnote,    // 10
    Caption,     // 10
    Caption2,    // 9: the smaller caption
};

QFont textStyleFont(TextStyle style);
// The style's size in pixels: a symbol set in the style's font is drawn this many pixels square.
int textStyleSize(TextStyle style);
// The style's size at another weight, for a text asked for as, say, "the title font, bold".
QFont textStyleFont(TextStyle style, QFont::Weight weight);

// A text given a size of its own rather than a style (a symbol, a badge, a figure of a fixed
// size), in pixels rounded to whole ones.
QFont fixedSizeFont(qreal size, QFont::Weight weight = QFont::Normal);

// The same size and weight in a family whose characters all take one advance, the system's
// monospaced one when it is: digits that keep their places.
QFont monospacedFont(QFont font);

// Makes the body style the application's font. Called once, after the application is made
// and before any window is.
void useBodyAsApplicationFont();

} // namespace qv

#pragma once

#include <QString>

namespace qv {

// `text` wrapped in FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE when it holds right-to-left
// letters or directional controls, so whatever is written after it (an extension, say) stays
// after it on screen and a right-to-left name keeps its own order; other text as it is. For text
// our own widgets draw: Qt honours isolates.
QString isolatedText(const QString& text);

// The same for a line another program draws (a window manager's title bar, a desktop panel's
// menu), whose renderer may know no isolates, or take the line's direction from its first
// right-to-left letter wherever it stands: the text, with its own unclosed embeddings and isolates
// closed (and a closing of nothing left out), as a left-to-right or right-to-left embedding
// (chosen by its first strong letter, as an isolate would), between two LEFT-TO-RIGHT MARKs. The line then reads left to right and what
// comes after the text stays after it. Other text as it is.
QString embeddedText(const QString& text);

} // namespace qv

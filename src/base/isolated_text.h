#pragma once

#include <QString>

namespace qv {

// `text` wrapped in FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE when it holds right-to-left
// letters or directional controls, so whatever is written after it (an extension, say) stays
// after it on screen and a right-to-left name keeps its own order; other text as it is.
QString isolatedText(const QString& text);

} // namespace qv

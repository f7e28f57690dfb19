#pragma once

#include <QFontMetrics>
#include <QString>

namespace qv {

// `text` followed by `tail`, shortened in the middle of `text` with "…" to fit `width` pixels:
// both ends of a long name stay readable. It is cut only between whole characters as the reader
// sees them (an emoji, a letter with its accents), `tail` (an extension, say) is kept whole, and
// so is the first character of `text` however narrow the width. Before a tail, right-to-left
// text is isolated so the tail stays at its end.
QString middleElidedText(const QString& text, const QFontMetrics& metrics, int width, const QString& tail = {});

} // namespace qv

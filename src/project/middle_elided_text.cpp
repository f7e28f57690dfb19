#include "project/middle_elided_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace qv {

QString middleElidedText(const QString& text, const QFontMetrics& metrics, int width, const QString& tail) {
    if (metrics.horizontalAdvance(text + tail) <= width)
        return text + tail;
    // Qt elides between grapheme clusters; it may leave nothing of the start when little fits.
    const QString elided = metrics.elidedText(text, Qt::ElideMiddle, width - metrics.horizontalAdvance(tail));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const QString first = text.left(std::max<qsizetype>(0, graphemes.toNextBoundary()));
    if (elided.size() > first.size() && elided.startsWith(first))
        return elided + tail;
    return first + QChar(0x2026) + tail;
}

} // namespace qv

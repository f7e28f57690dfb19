#include "project/middle_elided_text.h"

#include "base/isolated_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace qv {

QString middleElidedText(const QString& text, const QFontMetrics& metrics, int width, const QString& tail) {
    // A right-to-left name keeps the tail at its end.
    const auto withTail = [&](const QString& shown) { return tail.isEmpty() ? shown : isolatedText(shown) + tail; };
    if (metrics.horizontalAdvance(withTail(text)) <= width)
        return withTail(text);
    // Qt elides between grapheme clusters; it may leave nothing of the start when little fits.
    const QString elided = metrics.elidedText(text, Qt::ElideMiddle, width - metrics.horizontalAdvance(tail));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const QString first = text.left(std::max<qsizetype>(0, graphemes.toNextBoundary()));
    if (elided.size() > first.size() && elided.startsWith(first))
        return withTail(elided);
    return withTail(first + QChar(0x2026));
}

} // namespace qv

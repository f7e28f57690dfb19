#include "ui/settings/middle_elided_label.h"

#include "ui/common/plain_text.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace qv {

namespace {

QStringList brokenAnywhere(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

// Cut only between whole characters as the reader sees them: an emoji is never halved.
QString keptEnds(const QString& text, qsizetype kept) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(kept - kept / 2);
    const qsizetype head = graphemes.isAtBoundary() ? graphemes.position() : graphemes.toPreviousBoundary();
    graphemes.setPosition(text.size() - kept / 2);
    const qsizetype tail = graphemes.isAtBoundary() ? graphemes.position() : graphemes.toNextBoundary();
    return text.left(head) + QChar(0x2026) + text.mid(tail);
}

} // namespace

MiddleElidedLabel::MiddleElidedLabel(int maxLines, QWidget* parent) : QWidget(parent), m_maxLines(std::max(1, maxLines)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MiddleElidedLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(plainToolTip(text));
    updateGeometry();
    update();
}

QStringList MiddleElidedLabel::shownLines(const QString& text, const QFont& font, int width, int maxLines) {
    if (text.isEmpty() || width <= 0)
        return {};
    QStringList lines = brokenAnywhere(text, font, width);
    if (lines.size() <= maxLines)
        return lines;
    // The most characters of both ends that still fit.
    qsizetype fits = 0;
    qsizetype fails = text.size();
    while (fails - fits > 1) {
        const qsizetype kept = (fits + fails) / 2;
        if (brokenAnywhere(keptEnds(text, kept), font, width).size() <= maxLines)
            fits = kept;
        else
            fails = kept;
    }
    return brokenAnywhere(keptEnds(text, fits), font, width);
}

QSize MiddleElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text), metrics.lineSpacing()};
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("/…/")), metrics.lineSpacing()};
}

int MiddleElidedLabel::heightForWidth(int width) const {
    const qsizetype lines = std::max<qsizetype>(1, shownLines(m_text, font(), width, m_maxLines).size());
    return int(lines) * QFontMetrics(font()).lineSpacing();
}

void MiddleElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const int lineSpacing = painter.fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& line : shownLines()) {
        painter.drawText(QRect(0, y, width(), lineSpacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineSpacing;
    }
}

} // namespace qv

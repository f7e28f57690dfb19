#include "project/middle_elided_text.h"
#include "support/readable_texts.h"

#include <QApplication>
#include <QFont>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// The places between characters as the reader sees them.
QList<qsizetype> graphemeBoundaries(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QList<qsizetype> boundaries{0};
    while (finder.toNextBoundary() > 0)
        boundaries.append(finder.position());
    return boundaries;
}

} // namespace

// A long name with an emoji at its start, a skin-toned emoji and an accented letter (a letter and
// its combining accent) near its end: at every width the result is a start of the name, "…" and
// an end of it, each cut between whole characters, and it fits unless the first character alone
// does not.
TEST(MiddleElidedText, CutsOnlyBetweenWholeCharactersAndKeepsTheFirstAndTheTail) {
    const QString name = QString::fromUtf8("😀") + QString(190, QLatin1Char('a')) + QString::fromUtf8("👍🏽e\u0301z");
    const QString tail = QStringLiteral(".qvrx");
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const QList<qsizetype> boundaries = graphemeBoundaries(name);
    const QString first = QString::fromUtf8("😀");
    for (int width = 0; width <= metrics.horizontalAdvance(name + tail) + 10; width += 7) {
        SCOPED_TRACE(width);
        const QString shown = middleElidedText(name, metrics, width, tail);
        if (shown == name + tail) {
            EXPECT_LE(metrics.horizontalAdvance(shown), width);
            continue;
        }
        const QString elided = shown.chopped(tail.size());
        const qsizetype ellipsis = elided.indexOf(QChar(0x2026));
        ASSERT_GE(ellipsis, 0) << shown.toStdString();
        const QString start = elided.left(ellipsis);
        const QString end = elided.mid(ellipsis + 1);
        EXPECT_TRUE(name.startsWith(start) && boundaries.contains(start.size())) << shown.toStdString();
        EXPECT_TRUE(name.endsWith(end) && boundaries.contains(name.size() - end.size())) << shown.toStdString();
        EXPECT_TRUE(start.startsWith(first)) << shown.toStdString();
        if (metrics.horizontalAdvance(first + QChar(0x2026) + tail) <= width)
            EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
        else
            EXPECT_EQ(shown, first + QChar(0x2026) + tail);
    }
}

TEST(MiddleElidedText, AShortTextIsLeftAsItIs) {
    const QFontMetrics metrics{QFont()};
    EXPECT_EQ(middleElidedText(QStringLiteral("Demo"), metrics, 1000, QStringLiteral(".qvrx")), QStringLiteral("Demo.qvrx"));
    EXPECT_EQ(middleElidedText(QStringLiteral("Demo"), metrics, 1000), QStringLiteral("Demo"));
}

// A right-to-left name before the extension, whole or shortened, laid out with its direction
// taken from the text (as a window manager lays out a title): the extension ends the line.
TEST(MiddleElidedText, ARightToLeftNameKeepsTheTailAtItsEnd) {
    const QString name = QString::fromUtf8("عرض تجريبي ") + QString(40, QChar(0x0628));
    const QString tail = QStringLiteral(".qvrx");
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    for (const int width : {100000, metrics.horizontalAdvance(name) / 2}) {
        SCOPED_TRACE(width);
        const QString shown = middleElidedText(name, metrics, width, tail);
        ASSERT_TRUE(shown.endsWith(tail)) << shown.toStdString();
        EXPECT_FALSE(shown.isRightToLeft());
        EXPECT_TRUE(test::tailEndsTheLine(shown, tail, font)) << shown.toStdString();
    }
    // A name without right-to-left letters is left as it is.
    EXPECT_EQ(middleElidedText(QStringLiteral("Demo 2"), metrics, 100000, tail), QStringLiteral("Demo 2.qvrx"));
}

#include "base/isolated_text.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

const QString lrm(QChar(0x200E)), lre(QChar(0x202A)), rle(QChar(0x202B)), pdf(QChar(0x202C)), rlo(QChar(0x202E)),
    fsi(QChar(0x2068)), pdi(QChar(0x2069));
const QString arabic = QString::fromUtf8("مشروع جديد");

QString codePoints(const QString& text) {
    QString listed;
    for (const uint c : text.toUcs4())
        listed += QStringLiteral("U+%1 ").arg(c, 4, 16, QLatin1Char('0')).toUpper();
    return listed;
}

} // namespace

// A text another program draws reads left to right with what follows it after it: a
// right-to-left text is embedded in its own direction (by its first strong letter, as an isolate
// would choose) between left-to-right marks, and the embeddings and isolates it leaves open are
// closed inside, so that they end before what follows.
TEST(EmbeddedText, EmbedsRightToLeftTextWithMarksEveryRendererKnows) {
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"left to right", QStringLiteral("Demo 2"), QStringLiteral("Demo 2")},
        {"right to left", arabic, lrm + rle + arabic + pdf + lrm},
        {"left to right first", QStringLiteral("Demo ") + arabic, lrm + lre + QStringLiteral("Demo ") + arabic + pdf + lrm},
        {"digits, then right to left", QStringLiteral("2024 ") + arabic, lrm + rle + QStringLiteral("2024 ") + arabic + pdf + lrm},
        {"an override left open", arabic + rlo + QStringLiteral("x"), lrm + rle + arabic + rlo + QStringLiteral("x") + pdf + pdf + lrm},
        {"an isolate left open", arabic + fsi + rle + QStringLiteral("x"),
         lrm + rle + arabic + fsi + rle + QStringLiteral("x") + pdf + pdi + pdf + lrm},
        {"an isolate closed with the embedding in it", arabic + fsi + rle + QStringLiteral("x") + pdi,
         lrm + rle + arabic + fsi + rle + QStringLiteral("x") + pdi + pdf + lrm},
        {"closings of nothing", arabic + pdf + QStringLiteral("x") + pdi, lrm + rle + arabic + QStringLiteral("x") + pdi + pdf + lrm},
        {"an embedding closed", QStringLiteral("a") + rle + arabic + pdf, lrm + lre + QStringLiteral("a") + rle + arabic + pdf + pdf + lrm},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codePoints(embeddedText(c.text)), codePoints(c.expected)) << c.name;
}

TEST(IsolatedText, IsolatesRightToLeftTextOnly) {
    EXPECT_EQ(isolatedText(QStringLiteral("Demo")), QStringLiteral("Demo"));
    EXPECT_EQ(isolatedText(arabic), fsi + arabic + pdi);
}

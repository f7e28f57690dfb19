// The monospaced texts: whatever families the machine has and whatever its font configuration
// calls monospaced, their characters share one advance.
#include "ui/common/text_styles.h"

#include "support/monospaced_text.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(MonospacedFont, EveryCharacterTakesOneAdvanceAtTheSizeAndWeightAsked) {
    struct Case {
        const char* name;
        QFont font;
    };
    // The texts that show in it: the elapsed time, the key caps, the time code, folder paths and
    // sizes, the watermark's and focus point's captions.
    const Case cases[] = {
        {"elapsed time", fixedSizeFont(12, QFont::Bold)},
        {"elapsed time, stacked", fixedSizeFont(11, QFont::Bold)},
        {"key cap", fixedSizeFont(11, QFont::DemiBold)},
        {"time code", fixedSizeFont(12, QFont::Medium)},
        {"export progress", fixedSizeFont(13)},
        {"folder path", fixedSizeFont(11)},
        {"folder tree", fixedSizeFont(10)},
        {"caption", textStyleFont(TextStyle::Caption)},
        {"small caption", textStyleFont(TextStyle::Caption2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = monospacedFont(c.font);
        const QFontInfo shown(font);
        EXPECT_EQ(shown.pixelSize(), c.font.pixelSize());
        EXPECT_EQ(font.weight(), c.font.weight());
        const QString unequal = test::unequalRuns(font);
        EXPECT_TRUE(unequal.isEmpty()) << QFontInfo(font).family().toStdString() << ": " << unequal.toStdString();
    }
}

// The user's choice of monospaced family stands when it is one.
TEST(MonospacedFont, IsTheSystemsMonospacedFamilyWhenItsCharactersShareOneAdvance) {
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    system.setPixelSize(13);
    if (!test::unequalRuns(system).isEmpty())
        GTEST_SKIP() << QFontInfo(system).family().toStdString() << " is not monospaced here";
    EXPECT_EQ(QFontInfo(monospacedFont(fixedSizeFont(13))).family(), QFontInfo(system).family());
}

} // namespace
} // namespace qv

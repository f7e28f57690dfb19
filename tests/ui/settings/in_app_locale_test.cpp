// The system speaks German here (the test runs with LC_ALL=de_DE.UTF-8): numbers follow the
// in-app language, not the system, unless the in-app language is the system's.
#include "base/settings_keys.h"
#include "project/app_language.h"
#include "ui/settings/recording_settings_page.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(InAppLocale, TheStorageThresholdIsShownAndReadAsTheChosenLanguageWritesNumbers) {
    ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    struct Case {
        AppLanguage language;
        const char* shown; // 2.5 as the page shows it
        const char* typed;
        double stored;
    };
    const Case cases[] = {
        {AppLanguage::English, "2.5", "7.5", 7.5},
        {AppLanguage::Chinese, "2.5", "12.25", 12.25},
        {AppLanguage::TraditionalChinese, "2.5", "0.5", 0.5},
        {AppLanguage::System, "2,5", "7,5", 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.language).toStdString());
        LanguageManager::shared().setSelectedLanguage(c.language);
        SettingsKeys::storageWarningThreshold.write(2.5);
        RecordingSettingsPage page;
        EXPECT_EQ(page.thresholdField()->text(), QString::fromLatin1(c.shown));
        page.thresholdField()->clear();
        QTest::keyClicks(page.thresholdField(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(SettingsKeys::storageWarningThreshold.read(), c.stored);
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    SettingsKeys::storageWarningThreshold.reset();
}

} // namespace
} // namespace qv

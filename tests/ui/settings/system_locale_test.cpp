// The storage threshold is written as the system's region writes numbers, whatever the in-app
// language; either decimal mark is read. The test runs once with LC_ALL=de_DE.UTF-8 and once
// with LC_ALL=en_US.UTF-8.
#include "base/settings_keys.h"
#include "project/app_language.h"
#include "ui/settings/recording_settings_page.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SystemLocale, TheStorageThresholdIsShownInTheSystemsWayAndReadWithEitherDecimalMark) {
    const QString region = QString::fromLocal8Bit(qgetenv("LC_ALL")).section(QLatin1Char('.'), 0, 0);
    ASSERT_EQ(QLocale::system().name(), region) << "the system locale is not the one the test runs under";
    const QString mark = QLocale::system().decimalPoint();
    struct Case {
        AppLanguage language;
        const char* typed;
        double stored;
    };
    const Case cases[] = {
        {AppLanguage::English, "7,5", 7.5},
        {AppLanguage::English, "7.5", 7.5},
        {AppLanguage::Chinese, "12,25", 12.25},
        {AppLanguage::TraditionalChinese, "0.5", 0.5},
        {AppLanguage::System, "7,5", 7.5},
        {AppLanguage::System, "7.5", 7.5},
        {AppLanguage::English, "-5", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.language).toStdString() + " typing " + c.typed);
        LanguageManager::shared().setSelectedLanguage(c.language);
        SettingsKeys::storageWarningThreshold.write(2.5);
        RecordingSettingsPage page;
        EXPECT_EQ(page.thresholdField()->text(), QStringLiteral("2") + mark + QStringLiteral("5"));
        page.thresholdField()->clear();
        QTest::keyClicks(page.thresholdField(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(SettingsKeys::storageWarningThreshold.read(), c.stored);
        // Shown again, the number is in the system's way.
        RecordingSettingsPage again;
        EXPECT_EQ(again.thresholdField()->text(), QLocale::system().toString(c.stored));
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    SettingsKeys::storageWarningThreshold.reset();
}

} // namespace
} // namespace qv

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/app_language.h"
#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "support/posted_notifications.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

namespace qv {
namespace {

class AppLanguageTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().remove(LanguageManager::languageKey); }
    void TearDown() override { QSettings().remove(LanguageManager::languageKey); }
};

TEST_F(AppLanguageTest, StoredTextSelectsTheLanguage) {
    struct Case {
        std::optional<QString> stored;
        AppLanguage expected;
    };
    const Case cases[] = {
        {std::nullopt, AppLanguage::English},
        {QStringLiteral("en"), AppLanguage::English},
        {QStringLiteral("zh-Hans"), AppLanguage::Chinese},
        {QStringLiteral("zh-Hant"), AppLanguage::TraditionalChinese},
        {QStringLiteral("system"), AppLanguage::System},
        {QStringLiteral("fr"), AppLanguage::System},
        {QStringLiteral("EN"), AppLanguage::System},
        {QStringLiteral(" en"), AppLanguage::System},
    };
    for (const Case& c : cases) {
        if (c.stored) {
            QSettings().setValue(LanguageManager::languageKey, *c.stored);
        } else {
            QSettings().remove(LanguageManager::languageKey);
        }
        LanguageManager manager;
        EXPECT_EQ(manager.selectedLanguage(), c.expected) << c.stored.value_or("<none>").toStdString();
        // An unknown text is left as it is.
        if (c.stored) {
            EXPECT_EQ(QSettings().value(LanguageManager::languageKey).toString(), *c.stored);
        }
    }
}

TEST_F(AppLanguageTest, LookupFallsBackToEnglishThenToTheKey) {
    LanguageManager manager;
    manager.setSelectedLanguage(AppLanguage::Chinese);
    EXPECT_EQ(manager.localized(QStringLiteral("settings")), QStringLiteral("设置"));
    EXPECT_EQ(manager.localized(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
    manager.setSelectedLanguage(AppLanguage::TraditionalChinese);
    EXPECT_EQ(manager.localized(QStringLiteral("settings")), QStringLiteral("設定"));
    manager.setSelectedLanguage(AppLanguage::English);
    EXPECT_EQ(manager.localized(QStringLiteral("settings")), QStringLiteral("Settings"));
    EXPECT_EQ(manager.localized(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));

    // A table without the key (here one without any text) answers with the English text.
    LocalizationTables tables;
    tables.setTableName(QStringLiteral("no-such-table"));
    EXPECT_EQ(tables.text(QStringLiteral("settings")), QStringLiteral("Settings"));
}

TEST_F(AppLanguageTest, ChoosingStoresAndAnnouncesEveryTime) {
    LanguageManager manager;
    test::PostedNotifications posted(NotificationName::languageChanged);
    manager.setSelectedLanguage(AppLanguage::Chinese);
    EXPECT_EQ(QSettings().value(LanguageManager::languageKey).toString(), QStringLiteral("zh-Hans"));
    manager.setSelectedLanguage(AppLanguage::Chinese);
    EXPECT_EQ(posted.notifications.size(), 2);
    EXPECT_FALSE(posted.notifications.first().object.isValid());
}

TEST_F(AppLanguageTest, SharedManagerDrivesLocalizedText) {
    LanguageManager& manager = LanguageManager::shared();
    manager.setSelectedLanguage(AppLanguage::TraditionalChinese);
    EXPECT_EQ(localizedText("about"), QStringLiteral("關於"));
    manager.setSelectedLanguage(AppLanguage::English);
    EXPECT_EQ(localizedText("about"), QStringLiteral("About"));
    EXPECT_EQ(localizedText("no_such_key"), QStringLiteral("no_such_key"));
}

// Qt's own texts (the dialogs' buttons, the shortcut field's prompt) follow the chosen language,
// so a Chinese window has no English button or prompt of Qt's.
TEST_F(AppLanguageTest, QtsOwnTextsFollowTheChosenLanguage) {
    LanguageManager& manager = LanguageManager::shared();
    const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    for (const AppLanguage language : {AppLanguage::Chinese, AppLanguage::TraditionalChinese, AppLanguage::English}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        manager.setSelectedLanguage(language);
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        const QString details = QCoreApplication::translate("QMessageBox", "Show Details...");
        if (language == AppLanguage::English) {
            EXPECT_EQ(cancel, QStringLiteral("Cancel"));
            EXPECT_EQ(details, QStringLiteral("Show Details..."));
        } else {
            EXPECT_TRUE(chinese.match(cancel).hasMatch()) << cancel.toStdString();
            EXPECT_TRUE(chinese.match(details).hasMatch()) << details.toStdString();
        }
        EXPECT_EQ(QCoreApplication::translate("QKeySequenceEdit", "Press shortcut"), localizedText("shortcut_press_keys"));
    }
}

TEST(SystemLanguage, ChineseScriptPicksTheTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN", "zh-Hans"}, {"zh_TW", "zh-Hant"}, {"zh_HK", "zh-Hant"}, {"zh_SG", "zh-Hans"},
        {"en_US", "en"},      {"fr_FR", "en"},      {"de_DE", "en"},
    };
    for (const auto& [locale, table] : cases)
        EXPECT_EQ(tableNameForLocale(QLocale(QString::fromLatin1(locale))), QString::fromLatin1(table)) << locale;
}

TEST(TranslationTables, EveryKeyHasATextInEveryLanguage) {
    const auto& english = LocalizationTables::table(QStringLiteral("en"));
    ASSERT_GT(english.size(), 100);
    for (const QString& name : LocalizationTables::tableNames()) {
        const auto& table = LocalizationTables::table(name);
        EXPECT_EQ(table.size(), english.size()) << name.toStdString();
        for (auto it = english.begin(); it != english.end(); ++it) {
            EXPECT_FALSE(table.value(it.key()).trimmed().isEmpty())
                << name.toStdString() << " lacks " << it.key().toStdString();
        }
    }
}

// Every literal key a window or service asks for has a text, so no window shows a raw key.
TEST(TranslationTables, EveryKeyUsedInTheSourcesIsTranslated) {
    const auto& english = LocalizationTables::table(QStringLiteral("en"));
    const QRegularExpression use(QStringLiteral(R"re(localizedText\(\s*"((?:[^"\\]|\\.)+)"\s*\))re"));
    QDirIterator files(QStringLiteral(QV_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    int uses = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = use.globalMatch(text); match.hasNext();) {
            const QString key = match.next().captured(1);
            ++uses;
            EXPECT_TRUE(english.contains(key)) << file.fileName().toStdString() << " uses " << key.toStdString();
        }
    }
    EXPECT_GT(uses, 0);
}

} // namespace
} // namespace qv

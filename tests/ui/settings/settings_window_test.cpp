#include "account/settings_view_model.h"
#include "account/user_manager.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/app_language.h"
#include "project/file_path_manager.h"
#include "project/keyboard_shortcuts.h"
#include "project/localized_text.h"
#include "recording/permission_manager.h"
#include "shell/application_delegate.h"
#include "shell/update_controller.h"
#include "shell/window_manager.h"
#include "support/monospaced_text.h"
#include "support/posted_notifications.h"
#include "support/readable_texts.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/common/switch_button.h"
#include "ui/settings/about_settings_page.h"
#include "ui/settings/developer_panel.h"
#include "ui/settings/editor_settings_page.h"
#include "ui/settings/general_settings_page.h"
#include "ui/settings/middle_elided_label.h"
#include "ui/settings/recording_settings_page.h"
#include "ui/settings/settings_sidebar.h"
#include "ui/settings/symbol_icon.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/shortcuts_settings_page.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

template <class Page>
Page* shownPage(SettingsWindow& window) {
    return qobject_cast<Page*>(window.pageWidget());
}

TEST(SettingsWindow, OpensOnTheRequestedPageAndSwitchesByNameOnly) {
    const std::pair<std::optional<QString>, SettingsPage> openings[] = {
        {std::nullopt, SettingsPage::General},       {QStringLiteral("about"), SettingsPage::About},
        {QStringLiteral("recording"), SettingsPage::Recording}, {QStringLiteral("nonsense"), SettingsPage::General}};
    for (const auto& [requested, expected] : openings) {
        SettingsWindow window(requested);
        EXPECT_EQ(window.selectedPage(), expected);
        EXPECT_EQ(window.sidebar()->selectedPage(), expected);
    }

    SettingsWindow window;
    NotificationCenter::defaultCenter().post(NotificationName::switchToSettingsPage, QStringLiteral("editor"));
    EXPECT_EQ(window.selectedPage(), SettingsPage::Editor);
    EXPECT_TRUE(shownPage<EditorSettingsPage>(window));
    NotificationCenter::defaultCenter().post(NotificationName::switchToSettingsPage, 3);
    NotificationCenter::defaultCenter().post(NotificationName::switchToSettingsPage);
    EXPECT_EQ(window.selectedPage(), SettingsPage::Editor);

    window.show();
    QTest::mouseClick(window.sidebar(), Qt::LeftButton, {},
                      window.sidebar()->rowRect(SettingsPage::Shortcuts).center());
    EXPECT_TRUE(shownPage<ShortcutsSettingsPage>(window));
    window.sidebar()->setFocus();
    QTest::keyClick(window.sidebar(), Qt::Key_Down);
    EXPECT_EQ(window.selectedPage(), SettingsPage::Editor);
}

// Through the registry, as the application opens it: one window, kept when closed, switched
// by later requests.
TEST(SettingsWindow, RegistryKeepsOneWindowAndSwitchesItsPage) {
    WindowManager& windows = WindowManager::shared();
    windows.setSettingsMaker([](const std::optional<QString>& page) { return new SettingsWindow(page); });
    windows.showSettings(std::nullopt);
    auto* window = qobject_cast<SettingsWindow*>(windows.window(QStringLiteral("settings")));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->selectedPage(), SettingsPage::General);
    window->setSelectedPage(SettingsPage::Editor);
    window->close();
    windows.showSettings(std::nullopt);
    EXPECT_EQ(windows.window(QStringLiteral("settings")), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->selectedPage(), SettingsPage::Editor);
    windows.showSettings(QStringLiteral("about"));
    EXPECT_EQ(window->selectedPage(), SettingsPage::About);
    windows.closeWindow(QStringLiteral("settings"));
}

TEST(SettingsWindow, LanguageSwitchRetranslatesOpenWindows) {
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    SettingsWindow window(QStringLiteral("general"));
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings"));
    auto* general = shownPage<GeneralSettingsPage>(window);
    ASSERT_TRUE(general);
    // The page holds the account and the update interval, and no language control.
    EXPECT_EQ(general->findChildren<QComboBox*>(), QList<QComboBox*>{general->intervalPicker()});
    // The language changes only through the manager, as the stored key does at start.
    LanguageManager::shared().setSelectedLanguage(AppLanguage::Chinese);
    ASSERT_TRUE(test::waitUntil([&] { return window.windowTitle() == QStringLiteral("设置"); }));
    EXPECT_EQ(general->intervalPicker()->currentText(), QStringLiteral("每 2 天"));
    EXPECT_EQ(QSettings().value(QStringLiteral("app_language")).toString(), QStringLiteral("zh-Hans"));
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    EXPECT_TRUE(test::waitUntil([&] { return window.windowTitle() == QStringLiteral("Settings"); }));
}

TEST(SettingsPages, IntervalAndShortcutsAreStoredAtOnce) {
    GeneralSettingsPage general;
    EXPECT_EQ(general.intervalPicker()->currentIndex(),
              int(allUpdateCheckIntervals().indexOf(UpdateCheckInterval::TwoDays)));
    emit general.intervalPicker()->activated(1);
    EXPECT_EQ(SettingsKeys::updateCheckInterval.read(), UpdateCheckInterval::ThreeMinutes);
    SettingsKeys::updateCheckInterval.reset();

    ShortcutsSettingsPage shortcuts;
    EXPECT_TRUE(shortcuts.recorder(1)->keySequence().isEmpty());
    shortcuts.recorder(1)->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    emit shortcuts.recorder(1)->editingFinished();
    EXPECT_EQ(KeyboardShortcuts::read(KeyboardShortcuts::pauseResume), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    ShortcutsSettingsPage reopened;
    EXPECT_EQ(reopened.recorder(1)->keySequence(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    KeyboardShortcuts::write(KeyboardShortcuts::pauseResume, {});
}

TEST(SettingsPages, PreviewIntervalFieldAcceptsOneToForty) {
    SettingsKeys::throttleInterval.reset();
    EditorSettingsPage page;
    EXPECT_EQ(page.field()->text(), QStringLiteral("10"));
    EXPECT_EQ(page.slider()->value(), 10);
    struct Case {
        const char* typed;
        double stored;
        const char* fieldAfter;
    };
    const Case cases[] = {
        {"25", 25, "25"}, {"50", 25, "50"}, {"+7", 7, "7"}, {"07", 7, "07"}, {"0", 7, "0"},
        {"", 7, ""},      {"1 2", 7, "1 2"}, {"abc", 7, "abc"}, {"40", 40, "40"}, {"-3", 40, "-3"},
    };
    for (const Case& c : cases) {
        // Entered as a whole, as a paste does.
        page.field()->selectAll();
        page.field()->insert(QString::fromLatin1(c.typed));
        QCoreApplication::processEvents();
        EXPECT_EQ(SettingsKeys::throttleInterval.read(), c.stored) << c.typed;
        EXPECT_EQ(page.field()->text(), QString::fromLatin1(c.fieldAfter)) << c.typed;
        EXPECT_EQ(page.slider()->value(), int(c.stored)) << c.typed;
    }
    page.slider()->setValue(0);
    EXPECT_EQ(SettingsKeys::throttleInterval.read(), 0.0);
    EXPECT_EQ(page.field()->text(), QStringLiteral("0"));
    SettingsKeys::throttleInterval.reset();
}

class RecordingPageTest : public ::testing::Test {
protected:
    void TearDown() override {
        ProjectSettingsKeys::customRecordingDirectory.reset();
        ProjectSettingsKeys::defaultDirectoryConfigured.reset();
        SettingsKeys::storageWarningThreshold.reset();
    }
    QTemporaryDir folder;
};

TEST_F(RecordingPageTest, ChoosingAndResettingTheFolder) {
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    RecordingSettingsPage page;
    page.show();
    EXPECT_EQ(page.folderTree()->text(), QStringLiteral("└── projects/    # Stored .qvrx project directories"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(page.folderPath()->text(), QDir(documents).filePath(QStringLiteral("Quorvex")));
    EXPECT_FALSE(page.resetButton()->isVisible());

    page.setDirectoryPicker([](QWidget*) { return QString(); }); // cancelled
    page.showDirectoryPicker();
    EXPECT_TRUE(ProjectSettingsKeys::customRecordingDirectory.read().isEmpty());

    page.setDirectoryPicker([&](QWidget*) { return folder.path(); });
    page.showDirectoryPicker();
    EXPECT_EQ(page.folderPath()->text(), folder.path());
    EXPECT_TRUE(page.resetButton()->isVisible());
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("projects"))).exists());

    // A folder where "projects" cannot be made keeps the previous choice and says why.
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    page.setDirectoryPicker([&](QWidget*) { return folder.filePath(QStringLiteral("blocker")); });
    page.showDirectoryPicker();
    EXPECT_EQ(ProjectSettingsKeys::customRecordingDirectory.read(), folder.path());
    EXPECT_EQ(page.folderPath()->text(), folder.path());
    EXPECT_TRUE(page.folderError()->isVisible());
    EXPECT_FALSE(page.folderError()->text().isEmpty());
    page.resize(700, 500);
    // The free space, measured anew for the folder kept, is shown whole once it is in.
    EXPECT_TRUE(test::waitUntil([&] {
        return !page.freeSpace()->text().isEmpty() && page.freeSpace()->width() >= page.freeSpace()->sizeHint().width();
    }));
    EXPECT_FALSE(test::saveScreenshot(page, QStringLiteral("settings_recording_folder_error_en")).isEmpty());

    QTest::mouseClick(page.resetButton(), Qt::LeftButton);
    EXPECT_TRUE(ProjectSettingsKeys::customRecordingDirectory.read().isEmpty());
    EXPECT_FALSE(ProjectSettingsKeys::defaultDirectoryConfigured.read());
    EXPECT_FALSE(page.resetButton()->isVisible());
    EXPECT_FALSE(page.folderError()->isVisible());
}

// "choose_directory" is a small prominent button, not the page's default; "reset_to_default" is
// a borderless line in the secondary colour.
TEST_F(RecordingPageTest, TheFolderButtonsHaveTheirOwnLooks) {
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    RecordingSettingsPage page;
    page.setDirectoryPicker([&](QWidget*) { return folder.path(); });
    page.resize(700, 400);
    page.show();
    page.showDirectoryPicker();
    QApplication::processEvents();
    QPushButton* choose = page.chooseButton();
    EXPECT_FALSE(choose->isDefault());
    EXPECT_FALSE(choose->autoDefault());
    EXPECT_EQ(QFontInfo(choose->font()).pixelSize(), 11);
    const QColor face = choose->grab().toImage().pixelColor(3, choose->height() / 2);
    const QColor accent = AppColor::appAccent();
    EXPECT_NEAR(face.red(), accent.red(), 6);
    EXPECT_NEAR(face.green(), accent.green(), 6);
    EXPECT_NEAR(face.blue(), accent.blue(), 6);

    QPushButton* reset = page.resetButton();
    ASSERT_TRUE(reset->isVisible());
    const QImage shown = reset->grab().toImage();
    const int background = qGray(shown.pixel(0, 0));
    int darkest = 255;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    const int expected = int(background * (1 - NamedColor::secondaryText().alphaF()));
    EXPECT_GE(darkest, expected - 4) << "darker than the secondary colour";
    EXPECT_LE(darkest, expected + 16);
    test::saveScreenshot(page, QStringLiteral("settings_recording_folder_buttons"));
}

TEST_F(RecordingPageTest, TogglesThresholdAndFreeSpace) {
    RecordingSettingsPage page;
    ASSERT_TRUE(test::waitUntil([&] { return !page.freeSpace()->text().isEmpty(); }));
    EXPECT_TRUE(page.freeSpace()->text().endsWith(QStringLiteral(" GB")) ||
                page.freeSpace()->text().endsWith(QStringLiteral(" TB")));
    EXPECT_TRUE(page.preventSleepToggle()->isChecked());
    // Its note is read with it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page.preventSleepToggle())->text(QAccessible::Description),
              localizedText("prevent_sleep_during_recording_description"));
    page.preventSleepToggle()->click();
    EXPECT_FALSE(SettingsKeys::preventSleepDuringRecording.read());
    page.desktopFilesToggle()->click();
    EXPECT_TRUE(SettingsKeys::desktopFilesIgnore.read());
    SettingsKeys::preventSleepDuringRecording.reset();
    SettingsKeys::desktopFilesIgnore.reset();

    page.thresholdField()->clear();
    QTest::keyClicks(page.thresholdField(), QStringLiteral("0"));
    EXPECT_EQ(SettingsKeys::storageWarningThreshold.read(), 0.0);
    page.thresholdField()->clear();
    QTest::keyClicks(page.thresholdField(), QStringLiteral("abc"));
    EXPECT_EQ(SettingsKeys::storageWarningThreshold.read(), 0.0);
    page.thresholdField()->clear();
    QTest::keyClicks(page.thresholdField(), QStringLiteral("-5"));
    EXPECT_EQ(SettingsKeys::storageWarningThreshold.read(), -5.0);

    // A large threshold is shown whole, in a form the field reads back as the same number.
    SettingsKeys::storageWarningThreshold.write(1000000.0);
    RecordingSettingsPage again;
    EXPECT_EQ(again.thresholdField()->text(), QStringLiteral("1000000"));
    QTest::keyClick(again.thresholdField(), Qt::Key_End);
    QTest::keyClick(again.thresholdField(), Qt::Key_Backspace);
    EXPECT_EQ(SettingsKeys::storageWarningThreshold.read(), 100000.0);
    SettingsKeys::storageWarningThreshold.reset();
}

TEST(MiddleElidedLabel, KeepsBothEndsOfATextThatNeedsMoreLinesThanItMayTake) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("x")) * 20;
    const QString path = QStringLiteral("/home/someone/Documents/Quorvex/recordings/of/a/very/long/journey/2024");
    struct Case {
        QString text;
        int maxLines;
        bool elided;
    };
    const Case cases[] = {
        {QStringLiteral("/home/a"), 2, false},
        {path.left(36), 2, false},
        {path, 2, true},
        {path, 1, true},
        {path, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(c.maxLines) + " lines");
        const QStringList lines = MiddleElidedLabel::shownLines(c.text, font, width, c.maxLines);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), c.maxLines);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        const QString shown = lines.join(QString());
        if (!c.elided) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
        ASSERT_GT(ellipsis, 0) << shown.toStdString();
        EXPECT_TRUE(c.text.startsWith(shown.left(ellipsis))) << shown.toStdString();
        EXPECT_TRUE(c.text.endsWith(shown.mid(ellipsis + 1))) << shown.toStdString();
        EXPECT_GT(shown.mid(ellipsis + 1).size(), 0) << "the end of the path is kept";
        // No more is cut than needs to be: one more character would not fit.
        EXPECT_EQ(lines.size(), c.maxLines);
        EXPECT_GE(shown.size(), c.maxLines * 20 - 2);
    }
}

TEST(MiddleElidedLabel, NeverCutsAnEmojiInHalf) {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("x")) * 20;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAC"); // a clapper board: two UTF-16 units
    // Heads of either parity: a cut counted in UTF-16 units lands inside a pair with one of them.
    for (const char* head : {"/", "/h/", "/ho/", "/hom/"}) {
        for (int maxLines : {1, 2}) {
            SCOPED_TRACE(std::string(head) + " in " + std::to_string(maxLines) + " lines");
            const QString path = QString::fromUtf8(head) + emoji.repeated(40) + QStringLiteral("/end");
            const QString shown = MiddleElidedLabel::shownLines(path, font, width, maxLines).join(QString());
            ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
            for (qsizetype i = 0; i < shown.size(); ++i) {
                if (shown.at(i).isHighSurrogate())
                    EXPECT_TRUE(i + 1 < shown.size() && shown.at(++i).isLowSurrogate()) << shown.toStdString();
                else
                    EXPECT_FALSE(shown.at(i).isLowSurrogate()) << shown.toStdString();
            }
        }
    }
}

TEST_F(RecordingPageTest, TheFolderIsShownSmallAndMonospacedWithItsMiddleLeftOutWhenLong) {
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    QString deep = folder.path();
    for (int i = 0; i < 8; ++i)
        deep += QStringLiteral("/a_rather_long_folder_name_%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(deep));
    RecordingSettingsPage page;
    page.setDirectoryPicker([&](QWidget*) { return deep; });
    page.showDirectoryPicker();
    page.resize(700, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(test::waitUntil([&] { return !page.freeSpace()->text().isEmpty(); }));
    EXPECT_EQ(page.folderPath()->text(), deep);
    EXPECT_EQ(page.folderPath()->toolTip(), deep);
    const QStringList lines = page.folderPath()->shownLines();
    ASSERT_EQ(lines.size(), 2);
    const QString shown = lines.join(QString());
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(folder.path().left(8)));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("a_rather_long_folder_name_7")));
    EXPECT_EQ(page.folderPath()->height(), 2 * page.folderPath()->fontMetrics().lineSpacing());
    // The location is a row as the others: its label at the leading edge, whole, beside the path.
    QLabel* location = nullptr;
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->text() == localizedText("recording_location"))
            location = label;
    ASSERT_TRUE(location);
    const QRect labelArea(location->mapTo(&page, QPoint()), location->size());
    const QRect pathArea(page.folderPath()->mapTo(&page, QPoint()), page.folderPath()->size());
    EXPECT_LT(labelArea.right(), pathArea.left());
    EXPECT_LT(labelArea.top(), pathArea.bottom());
    EXPECT_GE(labelArea.bottom(), pathArea.top());
    EXPECT_GE(location->width(), location->sizeHint().width());
    struct Case {
        const char* name;
        QFont font;
        int pixels;
    };
    for (const Case& c : {Case{"path", page.folderPath()->font(), 11}, Case{"tree", page.folderTree()->font(), 10},
                          Case{"free space", page.freeSpace()->font(), 11}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFontInfo(c.font).pixelSize(), c.pixels);
        const QString unequal = test::unequalRuns(c.font);
        EXPECT_TRUE(unequal.isEmpty()) << QFontInfo(c.font).family().toStdString() << ": " << unequal.toStdString();
    }
    test::saveScreenshot(page, QStringLiteral("settings_recording_long_folder_en"));
    const QStringList unreadable = test::unreadableTexts(page, QStringLiteral("en"));
    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
}

// Latin words left in a text once the names and paths that stay as they are have been taken out.
QStringList latinWords(QString text, const QStringList& paths = {}) {
    for (const QString& path : paths) text.remove(path);
    for (const char* name : {"projects/", ".qvrx", "Quorvex"}) text.remove(QString::fromLatin1(name));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();) words << it.next().captured();
    return words;
}

// In Chinese the pages show no English of Qt's own (the shortcut fields' placeholder) nor of the
// code's (what the recording folder holds, why a folder cannot be used).
TEST_F(RecordingPageTest, ChinesePagesShowNoEnglish) {
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const AppLanguage language : {AppLanguage::Chinese, AppLanguage::TraditionalChinese}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        LanguageManager::shared().setSelectedLanguage(language);
        ShortcutsSettingsPage shortcuts;
        RecordingSettingsPage recording;
        recording.setDirectoryPicker([&](QWidget*) { return folder.filePath(QStringLiteral("blocker")); });
        recording.showDirectoryPicker();
        QStringList shown{recording.folderTree()->text(), recording.folderError()->text()};
        for (int i = 0; i < 3; ++i) shown << shortcuts.recorder(i)->findChild<QLineEdit*>()->placeholderText();
        for (const QString& text : shown) {
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(latinWords(text, {folder.filePath(QStringLiteral("blocker/projects"))}), QStringList())
                << text.toStdString();
        }
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
}

TEST(AboutPage, FiveQuickTapsOpenTheDeveloperPanel) {
    using Clock = NoticeTapCounter::Clock;
    const Clock::time_point start{};
    auto run = [&](std::initializer_list<int> milliseconds) {
        NoticeTapCounter counter;
        QList<bool> opened;
        for (int ms : milliseconds) opened.append(counter.tap(start + std::chrono::milliseconds(ms)));
        return opened;
    };
    EXPECT_EQ(run({0, 100, 200, 300}), (QList<bool>{false, false, false, false}));
    EXPECT_EQ(run({0, 700, 1400, 2100, 2900}), (QList<bool>{false, false, false, false, true}));
    EXPECT_EQ(run({0, 750, 1500, 2250, 3000}), (QList<bool>{false, false, false, false, true}));
    EXPECT_EQ(run({0, 800, 1600, 2400, 3200, 4000, 4800}), (QList<bool>(7, false)));
    // After an opening the count starts again.
    EXPECT_EQ(run({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
              (QList<bool>{false, false, false, false, true, false, false, false, false, true}));

    EXPECT_EQ(AboutSettingsPage::versionText(QStringLiteral("Version"), {}, {}), QStringLiteral("Version 1.0.0 (1)"));
    EXPECT_EQ(AboutSettingsPage::versionText(QStringLiteral("Version"), QStringLiteral("2.3.0"), QStringLiteral("118")),
              QStringLiteral("Version 2.3.0 (118)"));

    AboutSettingsPage page;
    page.show();
    // The version and build the build declares, not the fallback.
    EXPECT_EQ(page.versionLine()->text(), QStringLiteral("%1 %2 (%3)")
                                              .arg(localizedText("version"), QStringLiteral(QV_BUILT_VERSION),
                                                   QStringLiteral(QV_BUILT_BUILD_NUMBER)));
    for (int i = 0; i < 4; ++i) QTest::mouseClick(page.versionLine(), Qt::LeftButton);
    for (int i = 0; i < 4; ++i) QTest::mouseClick(page.noticeLine(), Qt::LeftButton);
    EXPECT_FALSE(page.developerPanel());
    QTest::mouseClick(page.noticeLine(), Qt::LeftButton);
    ASSERT_TRUE(page.developerPanel());
    EXPECT_TRUE(page.developerPanel()->isVisible());
}

TEST(DeveloperPanel, SwitchingSignsOutAndTheRelaunchWaitsForTheErasure) {
    UserInfo user;
    user.id = 5;
    UserManager::shared().login(user);
    bool quitRequested = false;
    bool storeEmptyAtQuit = false;
    // The relaunch goes through the registry to the application's own (the delegate's in the
    // running application), which asks the editors and closes the second-launch listener first.
    WindowManager::shared().setRestartHandler([&](std::function<void()>) {
        quitRequested = true;
        UserStore::read([&](std::optional<StoredUserInfo> left) { storeEmptyAtQuit = !left; });
    });
    DeveloperPanel panel;
    panel.show();
    test::PostedNotifications switched(NotificationName::developerModeDidChange); // open views follow it
    panel.developerModeSwitch()->click();
    EXPECT_TRUE(SettingsKeys::isDev.read());
    ASSERT_TRUE(test::waitUntil([] { return !UserManager::shared().isLogin(); }, 30s));
    panel.developerModeSwitch()->click();
    EXPECT_FALSE(SettingsKeys::isDev.read());
    EXPECT_EQ(switched.notifications.size(), 2);

    UserManager::shared().login(user);
    StoredUserInfo stored;
    stored.uid = 5;
    bool written = false;
    UserStore::write(stored, [&] { written = true; });
    ASSERT_TRUE(test::waitUntil([&] { return written; }, 30s));
    panel.restartButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return quitRequested; }, 30s));
    ASSERT_TRUE(test::waitUntil([&] { return storeEmptyAtQuit; }));
    EXPECT_FALSE(UserManager::shared().isLogin());
    WindowManager::shared().setRestartHandler({});
}

// The panel can be opened during a recording (the tray's About): a restart then would end the
// recording, its files cut short and no editor. The button waits, saying why, until the recording
// has ended; a recording that begins while the restart signs out stops the restart too.
TEST(DeveloperPanel, NoRestartWhileARecordingRuns) {
    bool recording = true;
    UpdateController& updates = UpdateController::shared();
    updates.setRecordingProbe([&] { return recording; });
    bool quitRequested = false;
    WindowManager::shared().setRestartHandler([&](std::function<void()>) { quitRequested = true; });
    const auto restore = qScopeGuard([&] {
        updates.setRecordingProbe({});
        WindowManager::shared().setRestartHandler({});
    });
    const auto recordingBecomes = [&](bool now) {
        recording = now;
        updates.recordingStateChanged();
    };
    DeveloperPanel panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QPushButton& restart = *panel.restartButton();
    EXPECT_FALSE(restart.isEnabled());
    EXPECT_EQ(restart.text(), localizedText("restart_after_recording"));
    restart.setFocus();
    QTest::keyClick(&restart, Qt::Key_Space);
    restart.click();
    QTest::qWait(300);
    EXPECT_FALSE(quitRequested) << "the restart ended the recording";

    recordingBecomes(false);
    EXPECT_TRUE(restart.isEnabled());
    EXPECT_EQ(restart.text(), localizedText("restart_now"));

    UserInfo user;
    user.id = 5;
    UserManager::shared().login(user);
    restart.click();
    EXPECT_FALSE(restart.isEnabled()) << "one restart at a time";
    recordingBecomes(true);
    // The sign-out ends (the user is gone) where the restart would begin.
    ASSERT_TRUE(test::waitUntil([] { return !UserManager::shared().isLogin(); }, 30s));
    QTest::qWait(300);
    EXPECT_FALSE(quitRequested) << "the restart ended a recording begun during the sign-out";
    recordingBecomes(false);
    EXPECT_TRUE(test::waitUntil([&] { return restart.isEnabled(); }));
}

// An editor with unsaved changes whose question the user answers with Cancel.
class EditorAskingToSave : public QWidget, public AsksBeforeClosing {
public:
    bool isCloseInQuestion() const override { return true; }
    void whenCloseQuestionEnds(std::function<void(bool)> ended) override { m_ended = std::move(ended); }
    bool isAsking() const { return bool(m_ended); }
    void answerCancel() { std::exchange(m_ended, nullptr)(false); }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }

private:
    std::function<void(bool)> m_ended;
};

// The relaunch waits on the editors; when one is kept open the application goes on running and
// the button can be pressed again.
TEST(DeveloperPanel, RestartIsOfferedAgainWhenTheUserKeepsAnEditorOpen) {
    PermissionManager permissions([] { return X11Capabilities{}; });
    ApplicationDelegate delegate(permissions);
    WindowManager::shared().setRestartHandler(
        [&](std::function<void()> dropped) { delegate.relaunch(std::move(dropped)); });
    EditorAskingToSave editor;
    editor.show();
    DeveloperPanel panel;
    panel.show();
    panel.restartButton()->click();
    EXPECT_FALSE(panel.restartButton()->isEnabled()) << "one relaunch at a time";
    ASSERT_TRUE(test::waitUntil([&] { return editor.isAsking(); }, 30s));
    EXPECT_TRUE(delegate.isQuitPending());
    editor.answerCancel();
    EXPECT_FALSE(delegate.isQuitPending());
    EXPECT_TRUE(test::waitUntil([&] { return panel.restartButton()->isEnabled(); }));
    EXPECT_TRUE(editor.isVisible());
    WindowManager::shared().setRestartHandler({});
}

// Every page and the developer panel in the three languages, as a user reads them: each text
// fits its place, overlaps no other and is in the language chosen; the sidebar reads the five
// titles, the page shown tinted; the controls show the settings as they are.
TEST(SettingsScreenshots, EveryPageInEveryLanguage) {
    const std::pair<AppLanguage, const char*> languages[] = {
        {AppLanguage::English, "en"}, {AppLanguage::Chinese, "zh-Hans"}, {AppLanguage::TraditionalChinese, "zh-Hant"}};
    for (const auto& [language, table] : languages) {
        SCOPED_TRACE(table);
        LanguageManager::shared().setSelectedLanguage(language);
        SettingsWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (SettingsPage page : allSettingsPages()) {
            SCOPED_TRACE(pageName(page).toStdString());
            window.setSelectedPage(page);
            if (auto* recording = shownPage<RecordingSettingsPage>(window)) {
                ASSERT_TRUE(test::waitUntil([&] { return !recording->freeSpace()->text().isEmpty(); }));
                EXPECT_EQ(recording->preventSleepToggle()->isChecked(), SettingsKeys::preventSleepDuringRecording.read());
                EXPECT_EQ(recording->desktopFilesToggle()->isChecked(), SettingsKeys::desktopFilesIgnore.read());
            }
            const QImage shown = test::grabbed(window);
            test::saveScreenshot(shown, QStringLiteral("settings_%1_%2").arg(pageName(page), QString::fromLatin1(table)));
            const QStringList unreadable = test::unreadableTexts(window, QString::fromLatin1(table));
            EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();

            SettingsSidebar& sidebar = *window.sidebar();
            EXPECT_EQ(sidebar.geometry().width(), 150);
            QFont font = sidebar.font();
            font.setPixelSize(16);
            const QPoint origin = sidebar.mapTo(&window, QPoint());
            for (SettingsPage row : allSettingsPages()) {
                const QRect rect = sidebar.rowRect(row).translated(origin);
                const QString title = test::tableTexts(QString::fromLatin1(table), {QString::fromLatin1(titleKey(row))}).first();
                EXPECT_TRUE(test::showsText(shown, rect.adjusted(40, 0, -6, 0), title, font,
                                            sidebar.palette().color(QPalette::WindowText)))
                    << "the sidebar does not read \"" << title.toStdString() << "\"";
                // The page's symbol is the title's size, 16, in its 20-wide frame.
                int inkTop = rect.bottom(), inkBottom = rect.top() - 1;
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    for (int x = rect.left() + 10; x < rect.left() + 30; ++x)
                        if (qGray(shown.pixel(x, y)) < 128) {
                            inkTop = std::min(inkTop, y);
                            inkBottom = std::max(inkBottom, y);
                        }
                EXPECT_GT(inkBottom, inkTop) << pageName(row).toStdString() << " has no symbol";
                const QImage symbol = symbolPixmap(iconName(row), 16, Qt::black).toImage();
                int symbolTop = symbol.height(), symbolBottom = -1;
                for (int y = 0; y < symbol.height(); ++y)
                    for (int x = 0; x < symbol.width(); ++x)
                        if (qAlpha(symbol.pixel(x, y)) > 128) {
                            symbolTop = std::min(symbolTop, y);
                            symbolBottom = std::max(symbolBottom, y);
                        }
                EXPECT_NEAR(inkBottom - inkTop, symbolBottom - symbolTop, 1) << pageName(row).toStdString();
                // The accent's tint, at a fifth of its strength, makes the grey bluer.
                const QColor left = shown.pixelColor(rect.left() + 4, rect.center().y());
                EXPECT_EQ(left.blue() - left.red() > 12, row == page) << pageName(row).toStdString() << " tinted";
            }
        }
        DeveloperPanel panel;
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        test::saveScreenshot(panel, QStringLiteral("settings_developer_panel_%1").arg(QString::fromLatin1(table)));
        const QStringList unreadable = test::unreadableTexts(panel, QString::fromLatin1(table));
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(panel.developerModeSwitch()->isChecked(), SettingsKeys::isDev.read());
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
}

} // namespace
} // namespace qv

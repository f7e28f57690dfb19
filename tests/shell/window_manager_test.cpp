#include "shell/window_manager.h"

#include "base/notification_center.h"
#include "project/project_info.h"
#include "support/posted_notifications.h"
#include "project/localization_tables.h"
#include "support/readable_texts.h"
#include "support/screenshots.h"
#include "support/test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace qv;

namespace {

// An editor that asks before closing unless it was marked, as the editor window does.
class AskingEditor : public QWidget, public ForceClosable {
public:
    bool forceClosed = false;
    int questionsAsked = 0;
    void markForceClosed() override { forceClosed = true; }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (!forceClosed) {
            ++questionsAsked;
            event->ignore();
        }
    }
};

class RefusingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class WindowManagerTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const QString& identifier : manager.identifiers())
            manager.closeWindow(identifier);
        QApplication::processEvents();
    }

    QString makeProject(const QString& folderName, const QDateTime& recordingDate) {
        const QString directory = root.filePath(folderName);
        QDir().mkpath(directory);
        EXPECT_TRUE(writeProjectInfo(directory, makeNewProjectInfo(QStringLiteral("demo"), recordingDate)));
        return directory;
    }

    QTemporaryDir root;
    WindowManager manager;
};

TEST_F(WindowManagerTest, OneWindowPerIdentifierForEveryOpener) {
    manager.showMainWindow();
    QWidget* launcher = manager.window(WindowRegistry::mainWindow);
    ASSERT_NE(launcher, nullptr);
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_TRUE(launcher->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    manager.showMainWindow();
    EXPECT_EQ(manager.window(WindowRegistry::mainWindow), launcher);

    manager.showPermissionWindow();
    QWidget* permission = manager.window(WindowRegistry::permissionWindow);
    manager.showPermissionWindow();
    EXPECT_EQ(manager.window(WindowRegistry::permissionWindow), permission);

    manager.showLoginWindow();
    QWidget* login = manager.window(WindowRegistry::loginWindow);
    manager.showLoginWindow();
    EXPECT_EQ(manager.window(WindowRegistry::loginWindow), login);
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(topLevels.cbegin(), topLevels.cend(), [](QWidget* widget) { return widget->isVisible(); }),
              3);
}

TEST_F(WindowManagerTest, SettingsWindowStaysRegisteredAndSwitchesPageOnlyWhenAsked) {
    int made = 0;
    std::optional<QString> madeWithPage;
    manager.setSettingsMaker([&](const std::optional<QString>& page) {
        ++made;
        madeWithPage = page;
        return new QWidget;
    });
    manager.showMainWindow();
    manager.showSettings(QStringLiteral("recording"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(madeWithPage, QStringLiteral("recording"));
    QWidget* settings = manager.window(WindowRegistry::settingsWindow);
    ASSERT_NE(settings, nullptr);
    // Opened over the launcher, it floats at the launcher's level.
    EXPECT_TRUE(settings->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    test::PostedNotifications switches(NotificationName::switchToSettingsPage);
    manager.showSettings(std::nullopt);
    EXPECT_TRUE(switches.notifications.isEmpty());
    manager.showSettings(QStringLiteral("general"));
    ASSERT_EQ(switches.notifications.size(), 1);
    EXPECT_EQ(switches.notifications[0].object.toString(), QStringLiteral("general"));

    // Closed by the user, it stays registered and comes back as the same window.
    settings->close();
    QApplication::processEvents();
    manager.showSettings(std::nullopt);
    EXPECT_EQ(manager.window(WindowRegistry::settingsWindow), settings);
    EXPECT_EQ(made, 1);
}

TEST_F(WindowManagerTest, AutoUnregisterWindowsLeaveWhenTheyCloseAndOnlyThen) {
    auto* bar = new QWidget;
    manager.registerWindow(bar, WindowRegistry::recordingControlBar);
    bar->show();
    bar->close(); // the user or the window itself, not the registry
    EXPECT_FALSE(manager.hasWindow(WindowRegistry::recordingControlBar));

    RefusingWindow refusing;
    manager.registerWindow(&refusing, WindowRegistry::areaSelection);
    refusing.show();
    refusing.close();
    QApplication::processEvents();
    EXPECT_EQ(manager.window(WindowRegistry::areaSelection), &refusing);
    // Hidden for another reason than closing, it stays registered.
    refusing.hide();
    EXPECT_TRUE(manager.hasWindow(WindowRegistry::areaSelection));
    manager.registerWindow(new QWidget, WindowRegistry::areaSelection); // replaces, does not close
    EXPECT_NE(manager.window(WindowRegistry::areaSelection), &refusing);

    // Destroyed windows leave under any identifier.
    auto* editor = new QWidget;
    manager.registerWindow(editor, QStringLiteral("2025-01-01T00:00:00Z"));
    delete editor;
    EXPECT_FALSE(manager.hasWindow(QStringLiteral("2025-01-01T00:00:00Z")));
    delete bar;
}

TEST_F(WindowManagerTest, ClosingTheLauncherClosesTheCameraPreviewUnlessAboutToRecord) {
    for (const bool aboutToRecord : {false, true}) {
        SCOPED_TRACE(aboutToRecord);
        QWidget preview;
        manager.registerWindow(&preview, WindowRegistry::cameraPreview);
        preview.show();
        manager.showMainWindow();
        manager.setAboutToRecord(aboutToRecord);
        manager.window(WindowRegistry::mainWindow)->close();
        EXPECT_FALSE(manager.hasWindow(WindowRegistry::mainWindow));
        EXPECT_EQ(manager.hasWindow(WindowRegistry::cameraPreview), aboutToRecord);
        EXPECT_EQ(preview.isVisible(), aboutToRecord);
        manager.setAboutToRecord(false);
        manager.closeCameraPreview();
    }
}

// Settings and sign-in windows are made for the registry: closed through it, they are released
// with their view models instead of waiting hidden.
TEST_F(WindowManagerTest, WindowsClosedThroughTheRegistryAreReleased) {
    manager.setSettingsMaker([](const std::optional<QString>&) { return new QWidget; });
    manager.setLoginMaker([] { return new QWidget; });
    const std::pair<QString, std::function<void()>> cases[] = {
        {WindowRegistry::settingsWindow, [&] { manager.showSettings(std::nullopt); }},
        {WindowRegistry::loginWindow, [&] { manager.showLoginWindow(); }},
    };
    for (const auto& [identifier, show] : cases) {
        SCOPED_TRACE(identifier.toStdString());
        show();
        QPointer<QWidget> window = manager.window(identifier);
        ASSERT_TRUE(window);
        manager.closeWindow(identifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_FALSE(manager.hasWindow(identifier));
    }
}

TEST_F(WindowManagerTest, ClosingAnEditorForcesItWithoutAQuestion) {
    auto* editor = new AskingEditor;
    manager.registerWindow(editor, QStringLiteral("2025-03-14T09:26:53Z"));
    editor->show();
    editor->close(); // the user: asked, stays
    EXPECT_EQ(editor->questionsAsked, 1);
    EXPECT_TRUE(editor->isVisible());

    manager.closeWindow(QStringLiteral("2025-03-14T09:26:53Z"));
    EXPECT_TRUE(editor->forceClosed);
    EXPECT_EQ(editor->questionsAsked, 1);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(manager.hasWindow(QStringLiteral("2025-03-14T09:26:53Z")));
    delete editor;
}

TEST_F(WindowManagerTest, ProjectWindowsAreKeyedByFolder) {
    const QDateTime date(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC);
    // Same folder name in two places with the same recording date (a copy): two windows.
    const QString first = makeProject(QStringLiteral("a/Demo.qvrx"), date);
    const QString second = makeProject(QStringLiteral("b/Demo.qvrx"), date);
    // The first folder again, by another path: its one window.
    const QString linked = root.filePath(QStringLiteral("linked.qvrx"));
    ASSERT_TRUE(QFile::link(first, linked));
    // Two projects without a readable record must not share one window either.
    const QString brokenA = root.filePath(QStringLiteral("broken-a.qvrx"));
    const QString brokenB = root.filePath(QStringLiteral("broken-b.qvrx"));
    QDir().mkpath(brokenA);
    QDir().mkpath(brokenB);

    QStringList madeFor;
    manager.setProjectWindowMaker(
        [&](const QString& directory, const std::optional<QString>&, const QString& displayName) {
            madeFor << directory;
            auto* editor = new QWidget;
            editor->setObjectName(displayName);
            return editor;
        });
    test::PostedNotifications opened(NotificationName::videoEditWindowOpened);
    for (const QString& project : {first, first + QStringLiteral("/"), linked, second, brokenA, brokenB, brokenB})
        manager.openProjectWindow(project, std::nullopt);
    EXPECT_EQ(madeFor, (QStringList{first, second, brokenA, brokenB}));
    const QString firstKey = QFileInfo(first).canonicalFilePath();
    EXPECT_EQ(WindowManager::projectIdentifier(first), firstKey);
    EXPECT_EQ(WindowManager::projectIdentifier(linked), firstKey);
    EXPECT_TRUE(manager.hasWindow(firstKey));
    EXPECT_EQ(manager.window(firstKey)->windowTitle(), QStringLiteral("demo.qvrx"));
    EXPECT_NE(WindowManager::projectIdentifier(brokenA), WindowManager::projectIdentifier(brokenB));

    // Posted later, once for each new editor opened without an original file.
    EXPECT_TRUE(opened.notifications.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(opened.notifications.size(), 4);
    manager.openProjectWindow(makeProject(QStringLiteral("c.qvrx"), date),
                              root.filePath(QStringLiteral("c.qvrx")));
    QApplication::processEvents();
    EXPECT_EQ(opened.notifications.size(), 4);
}

// However an editor comes (opened anew, or brought forward again), it comes in front of the
// launcher as after a recording: the launcher, which floats above other windows and would cover
// the editor and its sheets, closes once the editor is shown.
TEST_F(WindowManagerTest, AnEditorComesInFrontWithTheLauncherClosed) {
    const QString project = makeProject(QStringLiteral("front.qvrx"), QDateTime::currentDateTimeUtc());
    const QString identifier = WindowManager::projectIdentifier(project);
    for (const char* opened : {"opened anew", "brought forward"}) {
        SCOPED_TRACE(opened);
        manager.showMainWindow();
        QPointer<QWidget> launcher = manager.window(WindowRegistry::mainWindow);
        ASSERT_TRUE(launcher && launcher->isVisible());
        manager.openProjectWindow(project, project);
        QApplication::processEvents();
        ASSERT_TRUE(manager.hasWindow(identifier));
        EXPECT_TRUE(manager.window(identifier)->isVisible());
        EXPECT_FALSE(manager.hasWindow(WindowRegistry::mainWindow));
        EXPECT_TRUE(!launcher || !launcher->isVisible());
    }
}

// Alerts of ours come one at a time, whichever comes first: one that floats above other
// windows waits while an editor's modal alert is shown, and an editor's alert waits while a
// floating one is; each then shows as the one modal window, taking its clicks.
TEST_F(WindowManagerTest, AlertsComeOneAtATimeTheModalOneInFront) {
    QWidget editor;
    editor.resize(600, 400);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    for (const bool editorsFirst : {true, false}) {
        SCOPED_TRACE(editorsFirst ? "the editor's alert first" : "the floating alert first");
        // The editor's sheet, modal to its window; the application's alert, floating.
        QPointer<QMessageBox> sheet = new QMessageBox(QMessageBox::Warning, QStringLiteral("Part unreadable"),
                                                      QString(), QMessageBox::Ok, &editor);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QMessageBox> alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Stopped"), QString(),
                                                      QMessageBox::Ok);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowFlag(Qt::WindowStaysOnTopHint);
        const auto showSheet = [&] { manager.showAfterModals(sheet, [sheet] { sheet->open(); }); };
        const auto showAlert = [&] { manager.showInFront(alert); };
        QPointer<QMessageBox> first = editorsFirst ? sheet : alert;
        QPointer<QMessageBox> second = editorsFirst ? alert : sheet;
        if (editorsFirst) {
            showSheet();
            showAlert();
        } else {
            showAlert();
            showSheet();
        }
        QApplication::processEvents();
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(second->isVisible()) << "two alerts at once";
        EXPECT_EQ(QApplication::activeModalWidget(), first.data());
        first->button(QMessageBox::Ok)->click();
        ASSERT_TRUE(test::waitUntil([&] { return !first && second->isVisible(); }));
        EXPECT_EQ(QApplication::activeModalWidget(), second.data());
        second->button(QMessageBox::Ok)->click();
        ASSERT_TRUE(test::waitUntil([&] { return !second; }));
    }
}

TEST_F(WindowManagerTest, OnlyRecorderWindowsAreKeptOutOfRecordings) {
    manager.openProjectWindow(makeProject(QStringLiteral("p.qvrx"), QDateTime::currentDateTimeUtc()), std::nullopt);
    // An editor whose folder's path holds the name of a kept-out window is an editor all the same.
    manager.openProjectWindow(makeProject(QStringLiteral("main/cameraPreview.qvrx"), QDateTime::currentDateTimeUtc()),
                              std::nullopt);
    manager.showSettings(std::nullopt);
    manager.showLoginWindow();
    manager.showPermissionWindow();
    EXPECT_TRUE(manager.registeredWindowNumbers().isEmpty());

    manager.showMainWindow();
    QWidget bar;
    manager.registerWindow(&bar, WindowRegistry::recordingControlBar);
    const QList<quint32> numbers = manager.registeredWindowNumbers();
    EXPECT_EQ(numbers.size(), 2);
    EXPECT_TRUE(numbers.contains(quint32(bar.winId())));
    EXPECT_TRUE(numbers.contains(quint32(manager.window(WindowRegistry::mainWindow)->winId())));
    manager.closeWindow(WindowRegistry::recordingControlBar);
}

// A running recording re-reads the kept-out windows whenever one comes, shows, hides or goes;
// other windows do not disturb it.
TEST_F(WindowManagerTest, TellsTheRecordingWhenAKeptOutWindowComesOrGoes) {
    int told = 0;
    manager.setBlockedWindowsObserver([&] { ++told; });
    manager.showSettings(std::nullopt);
    manager.showLoginWindow();
    EXPECT_EQ(told, 0);

    auto* preview = new QWidget;
    preview->setAttribute(Qt::WA_DeleteOnClose);
    manager.registerWindow(preview, WindowRegistry::cameraPreview);
    EXPECT_EQ(told, 1);
    preview->show();
    EXPECT_EQ(told, 2);
    preview->hide();
    EXPECT_EQ(told, 3);
    preview->show();
    const int beforeClose = told;
    manager.closeWindow(WindowRegistry::cameraPreview);
    EXPECT_GT(told, beforeClose);
    EXPECT_TRUE(manager.registeredWindowNumbers().isEmpty());
    manager.setBlockedWindowsObserver(nullptr);
}

// Every other window of ours is kept out while it is shown, however it was made, and the recording
// is told as it comes and goes; the tray's icon belongs to the panel that holds it.
TEST_F(WindowManagerTest, UnregisteredWindowsAreKeptOutWhileShown) {
    QWidget editor;
    manager.registerWindow(&editor, QStringLiteral("/projects/p.qvrx"));
    editor.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    QComboBox combo(&editor);
    combo.addItems({QStringLiteral("720p"), QStringLiteral("1080p")});
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Quorvex"), QStringLiteral("?"), QMessageBox::Ok, &editor);
    QWidget tip(nullptr, Qt::ToolTip);
    QWidget tool(nullptr, Qt::Tool);
    QWindow picture;
    picture.setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    QWidget trayIcon(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<void()> hide;
        std::function<QWindow*()> window;
        bool keptOut;
    };
    const Case cases[] = {
        {"a menu", [&] { menu.popup(QPoint(10, 10)); }, [&] { menu.hide(); }, [&] { return menu.windowHandle(); }, true},
        {"a combo box's list", [&] { combo.showPopup(); }, [&] { combo.hidePopup(); },
         [&] { return combo.view()->window()->windowHandle(); }, true},
        {"an alert", [&] { alert.show(); }, [&] { alert.hide(); }, [&] { return alert.windowHandle(); }, true},
        {"a tool tip", [&] { tip.show(); }, [&] { tip.hide(); }, [&] { return tip.windowHandle(); }, true},
        {"a tool window", [&] { tool.show(); }, [&] { tool.hide(); }, [&] { return tool.windowHandle(); }, true},
        {"a window of no widget", [&] { picture.show(); }, [&] { picture.hide(); }, [&] { return &picture; }, true},
        {"the tray's icon", [&] { trayIcon.show(); }, [&] { trayIcon.hide(); }, [&] { return trayIcon.windowHandle(); },
         false},
    };
    int told = 0;
    manager.setBlockedWindowsObserver([&] { ++told; });
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        told = 0;
        kind.show();
        QWindow* window = kind.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        EXPECT_GE(told, 1);
        EXPECT_EQ(manager.registeredWindowNumbers().contains(quint32(window->winId())), kind.keptOut);
        told = 0;
        kind.hide();
        EXPECT_GE(told, 1);
        EXPECT_FALSE(manager.registeredWindowNumbers().contains(quint32(window->winId())));
    }
    // The editor, registered, is recorded: shown again it tells nothing.
    told = 0;
    editor.hide();
    editor.show();
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(manager.registeredWindowNumbers().contains(quint32(editor.winId())));
    manager.setBlockedWindowsObserver(nullptr);
}

TEST_F(WindowManagerTest, DisplaysAndCentring) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    // No window at all: the main display.
    EXPECT_EQ(manager.displayIdOfWindow(WindowRegistry::mainWindow), std::nullopt);
    EXPECT_EQ(manager.displayIdOfWindowOrMain(WindowRegistry::mainWindow), primary->name());
    EXPECT_EQ(manager.displayIdOfWindowOrMain({}), primary->name());

    manager.showMainWindow();
    EXPECT_EQ(manager.displayIdOfWindow(WindowRegistry::mainWindow), primary->name());

    QWidget window;
    window.resize(200, 100);
    for (const std::optional<QString>& display : {std::optional<QString>(), std::optional(primary->name()),
                                                  std::optional(QStringLiteral("no-such-display"))}) {
        window.move(0, 0);
        manager.center(&window, display);
        const QRect visible = primary->availableGeometry();
        EXPECT_EQ(window.pos(), QPoint(visible.x() + (visible.width() - 200) / 2,
                                       visible.y() + (visible.height() - 100) / 2));
    }
}

TEST_F(WindowManagerTest, InstallsItselfAsTheEnginesRegistry) {
    {
        WindowManager installed;
        WindowRegistry::setShared(&installed);
        EXPECT_EQ(WindowRegistry::shared(), &installed);
    }
    EXPECT_EQ(WindowRegistry::shared(), nullptr);

    QStringList recent;
    manager.setRecentFileHandler([&](const QString& directory) { recent << directory; });
    manager.addRecentFile(QStringLiteral("/x/y.qvrx"));
    EXPECT_EQ(recent, QStringList{QStringLiteral("/x/y.qvrx")});
}

// A window family without a maker is stood in for by a placeholder that names the window, under
// the application's menus in the language chosen.
TEST_F(WindowManagerTest, APlaceholderNamesItsWindowUnderTheApplicationsMenus) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        LocalizationTables texts;
        texts.setTableName(QString::fromLatin1(language));
        QCoreApplication::installTranslator(&texts);
        manager.showMainWindow();
        QWidget* launcher = manager.window(WindowRegistry::mainWindow);
        ASSERT_NE(launcher, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher));
        test::saveScreenshot(*launcher, QStringLiteral("shell-placeholder-window-%1").arg(QString::fromLatin1(language)));
        const QStringList unreadable = test::unreadableTexts(*launcher, QString::fromLatin1(language));
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        auto* title = launcher->findChild<QLabel*>();
        ASSERT_TRUE(title && title->isVisible());
        EXPECT_EQ(title->text(), QStringLiteral("Quorvex"));
        // In the middle of the window.
        const QRect shown(title->mapTo(launcher, QPoint()), title->size());
        EXPECT_NEAR(shown.center().x(), launcher->width() / 2, 2);
        EXPECT_TRUE(title->alignment().testFlag(Qt::AlignHCenter));
        auto* bar = launcher->findChild<QMenuBar*>();
        ASSERT_TRUE(bar && bar->isVisible());
        QStringList menus;
        for (QAction* menu : bar->actions())
            menus << menu->text();
        EXPECT_EQ(menus, (QStringList{QStringLiteral("Quorvex"), texts.text(QStringLiteral("file"))}));
        const QImage picture = test::grabbed(*bar);
        for (QAction* menu : bar->actions())
            EXPECT_GT(test::countPixels(picture, bar->actionGeometry(menu), [](const QColor& c) { return qGray(c.rgb()) < 100; }), 10)
                << menu->text().toStdString() << " not drawn";
        manager.closeWindow(WindowRegistry::mainWindow);
        QCoreApplication::removeTranslator(&texts);
    }
}

} // namespace

#include "shell/application_delegate.h"
#include "shell/global_shortcuts.h"
#include "shell/interrupted_recordings.h"
#include "shell/menu_manager.h"
#include "shell/single_instance.h"
#include "shell/window_manager.h"

#include "project/keyboard_shortcuts.h"
#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "project/log_capture.h"
#include "project/project_info.h"
#include "platform/x11/x11_screen_source.h"
#include "recording/permission_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace qv;

namespace {

X11Capabilities capabilities(bool screen, bool accessibility) {
    X11Capabilities result;
    result.connected = true;
    result.getImage = screen;
    result.xinput2 = accessibility;
    result.xtest = accessibility;
    return result;
}

class ApplicationTest : public ::testing::Test {
protected:
    void TearDown() override {
        WindowManager& windows = WindowManager::shared();
        for (const QString& identifier : windows.identifiers())
            windows.closeWindow(identifier);
        QApplication::processEvents();
    }
};

TEST_F(ApplicationTest, FirstWindowFollowsThePermissions) {
    struct Case {
        bool screen;
        bool accessibility;
        const QString& expected;
    };
    const Case cases[] = {{true, true, WindowRegistry::mainWindow},
                          {true, false, WindowRegistry::permissionWindow},
                          {false, true, WindowRegistry::permissionWindow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        PermissionManager permissions([&] { return capabilities(c.screen, c.accessibility); });
        ApplicationDelegate delegate(permissions);
        delegate.showMainOrPermissionWindow();
        EXPECT_EQ(WindowManager::shared().identifiers(), QStringList{c.expected});
        TearDown();
    }
}

// At start the launcher comes to the front but the keyboard stays where it was; asked for again,
// the launcher takes it.
TEST_F(ApplicationTest, TheLauncherAppearsWithoutTakingTheKeyboard) {
    QWidget typing;
    typing.resize(200, 80);
    typing.show();
    typing.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&typing));
    WindowManager::shared().showMainWindow();
    QWidget* launcher = WindowManager::shared().window(WindowRegistry::mainWindow);
    ASSERT_TRUE(launcher);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher));
    QTest::qWait(300);
    EXPECT_TRUE(typing.isActiveWindow());
    EXPECT_FALSE(launcher->isActiveWindow());
    WindowManager::shared().showMainWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(launcher));
}

TEST_F(ApplicationTest, AMinimisedSettingsWindowComesBackWhenOpenedAgain) {
    WindowManager::shared().showSettings(std::nullopt);
    QWidget* settings = WindowManager::shared().window(WindowRegistry::settingsWindow);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    settings->showMinimized();
    ASSERT_TRUE(test::waitUntil([&] { return settings->isMinimized(); }));
    WindowManager::shared().showSettings(std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return !settings->isMinimized() && settings->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitForWindowActive(settings));
}

TEST_F(ApplicationTest, OpeningAProjectAtLaunchShowsOnlyItsEditor) {
    QTemporaryDir root;
    const QString project = root.filePath(QStringLiteral("Demo.qvrx"));
    QDir().mkpath(project);
    ASSERT_TRUE(writeProjectInfo(project, makeNewProjectInfo(QStringLiteral("Demo"))));

    PermissionManager permissions([] { return capabilities(true, true); });
    ApplicationDelegate delegate(permissions);
    delegate.openFile(project);
    delegate.applicationDidFinishLaunching();
    const QString identifier = WindowManager::projectIdentifier(project);
    ASSERT_TRUE(test::waitUntil([&] { return WindowManager::shared().hasWindow(identifier); }));
    QApplication::processEvents();
    EXPECT_EQ(WindowManager::shared().identifiers(), QStringList{identifier});

    // A second request for the same project (a second launch) keeps the one window.
    delegate.openFile(project);
    QTest::qWait(200);
    EXPECT_EQ(WindowManager::shared().identifiers(), QStringList{identifier});

    // Reopening brings the visible editor forward and makes no launcher.
    delegate.reopen();
    QApplication::processEvents();
    EXPECT_FALSE(WindowManager::shared().hasWindow(WindowRegistry::mainWindow));
}

// Wherever a project is opened, one that cannot be opened is named in an alert with the reason
// of its kind, in the chosen language: no English detail under a Chinese alert.
TEST_F(ApplicationTest, AProjectThatCannotBeOpenedIsNamedInAnAlert) {
    QTemporaryDir root;
    const auto writeFile = [](const QString& path, const QByteArray& contents) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    };
    const QString damaged = root.filePath(QStringLiteral("Broken.qvrx"));
    ASSERT_TRUE(writeFile(damaged + QStringLiteral("/project.json"), "{\"name\": "));
    const QString notAProject = root.filePath(QStringLiteral("Empty.qvrx"));
    QDir().mkpath(notAProject);
    const QString notAnArchive = root.filePath(QStringLiteral("Old.qvrx"));
    ASSERT_TRUE(writeFile(notAnArchive, "not a tar file"));
    const QString missing = root.filePath(QStringLiteral("Gone.qvrx"));

    PermissionManager permissions([] { return capabilities(true, true); });
    ApplicationDelegate delegate(permissions);
    struct Kind {
        QString project;
        const char* reason;
    };
    const Kind kinds[] = {{damaged, "project_open_reason_damaged"},
                          {notAProject, "project_open_reason_unreadable"},
                          {notAnArchive, "project_open_reason_not_converted"},
                          {missing, "project_open_reason_not_found"}};
    const std::function<void(const QString&)> openers[] = {
        [&](const QString& project) { delegate.openFile(project); },
        [&](const QString& project) { MenuManager::shared().handleOpenRecentFile(project); },
    };
    int opened = 0;
    for (const char* table : {"en", "zh-Hans", "zh-Hant"}) {
        LocalizationTables tables;
        tables.setTableName(QString::fromLatin1(table));
        QCoreApplication::installTranslator(&tables);
        for (const Kind& kind : kinds) {
            const QString name = QFileInfo(kind.project).fileName();
            SCOPED_TRACE(std::string(table) + " " + name.toStdString());
            // Open recent leaves out a location that is gone.
            openers[kind.project == missing ? 0 : opened++ % 2](kind.project);
            QMessageBox* alert = nullptr;
            ASSERT_TRUE(test::waitUntil([&] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (window->objectName() == QStringLiteral("projectOpenFailure") && window->isVisible())
                        alert = qobject_cast<QMessageBox*>(window);
                }
                return alert != nullptr;
            }));
            EXPECT_EQ(alert->icon(), QMessageBox::Critical);
            EXPECT_TRUE(alert->text().contains(name)) << alert->text().toStdString();
            EXPECT_EQ(alert->informativeText().toStdString(), tables.text(QString::fromLatin1(kind.reason)).toStdString());
            if (QString::fromLatin1(table) != LocalizationTables::english) {
                const QString shown = alert->windowTitle() + '\n' + alert->text() + '\n' + alert->informativeText();
                EXPECT_TRUE(test::latinWords(shown, {name, QStringLiteral("Quorvex")}).isEmpty()) << shown.toStdString();
            }
            EXPECT_TRUE(WindowManager::shared().identifiers().isEmpty());
            if (kind.project == damaged) {
                EXPECT_FALSE(test::saveScreenshot(*alert, QStringLiteral("shell-project-open-failure-") + table).isEmpty());
            }
            alert->close();
            QApplication::processEvents();
            ASSERT_TRUE(test::waitUntil([] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->objectName() == QStringLiteral("projectOpenFailure") && window->isVisible())
                        return false;
                return true;
            }));
        }
        QCoreApplication::removeTranslator(&tables);
    }
}

// Without a tray nothing is left of an application whose last window closed: it quits, unless
// a recording runs or is about to start.
TEST_F(ApplicationTest, WithoutATrayClosingTheLastWindowQuitsUnlessRecording) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test display has no tray";
    QApplication::setQuitOnLastWindowClosed(false); // as the application runs
    struct Case {
        bool capturing;
        bool aboutToRecord;
        bool quits;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.capturing << c.aboutToRecord);
        PermissionManager permissions([] { return capabilities(true, true); });
        ApplicationDelegate delegate(permissions);
        RecordingControls controls;
        controls.isCapturing = [&] { return c.capturing; };
        delegate.setRecordingControls(controls);
        delegate.applicationDidFinishLaunching(); // shows the launcher on the next turn
        WindowManager& windows = WindowManager::shared();
        QTimer close;
        close.setSingleShot(true);
        QObject::connect(&close, &QTimer::timeout, [&] {
            windows.setAboutToRecord(c.aboutToRecord);
            windows.closeWindow(WindowRegistry::mainWindow);
        });
        close.start(300);
        bool stillRunning = false;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            stillRunning = true;
            QCoreApplication::quit();
        });
        giveUp.start(3000);
        QApplication::exec();
        EXPECT_EQ(delegate.hasTerminated(), c.quits);
        EXPECT_EQ(stillRunning, !c.quits);
        windows.setAboutToRecord(false);
        QApplication::processEvents();
    }
    QApplication::setQuitOnLastWindowClosed(true);
}

// An editor that keeps its window open when asked to close (the user chose Cancel).
class RefusingEditor : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST_F(ApplicationTest, QuittingStopsWhenAWindowRefusesToClose) {
    PermissionManager permissions([] { return capabilities(true, true); });
    ApplicationDelegate delegate(permissions);
    RefusingEditor editor;
    editor.show();
    QWidget launcher;
    launcher.show();
    EXPECT_FALSE(delegate.requestQuit());
    EXPECT_FALSE(delegate.relaunch()); // no relaunch when quitting does not proceed
    EXPECT_TRUE(editor.isVisible());
}

// A window that would ask before closing but is busy (an editor exporting): it refuses
// without a question, so there is no answer to wait for.
class BusyAskingWindow : public QWidget, public AsksBeforeClosing {
public:
    bool isCloseInQuestion() const override { return false; }
    void whenCloseQuestionEnds(std::function<void(bool)> ended) override { waiters.push_back(std::move(ended)); }
    std::vector<std::function<void(bool)>> waiters;

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST_F(ApplicationTest, QuittingStopsAtOnceWhenAnAskingWindowIsBusy) {
    PermissionManager permissions([] { return capabilities(true, true); });
    ApplicationDelegate delegate(permissions);
    BusyAskingWindow busy;
    busy.show();
    QWidget launcher;
    launcher.show();
    EXPECT_FALSE(delegate.requestQuit());
    EXPECT_FALSE(delegate.isQuitPending());
    EXPECT_FALSE(delegate.hasTerminated());
    EXPECT_TRUE(busy.isVisible());
    EXPECT_TRUE(launcher.isVisible()) << "nothing closes when the quit cannot proceed";
    EXPECT_TRUE(busy.waiters.empty());
}

// An editor that asks before closing, as a new recording's does, unless its close is forced.
class AskingEditor : public QWidget, public AsksBeforeClosing, public ForceClosable {
public:
    bool isCloseInQuestion() const override { return questions > 0; }
    void whenCloseQuestionEnds(std::function<void(bool)> ended) override { waiters.push_back(std::move(ended)); }
    void markForceClosed() override { forced = true; }
    int questions = 0;
    bool forced = false;
    std::vector<std::function<void(bool)>> waiters;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (forced)
            return event->accept();
        event->ignore();
        ++questions;
    }
};

// An editor whose export runs: asked to close, it would refuse without a question.
class ExportingEditor : public AskingEditor {
public:
    explicit ExportingEditor(QString project) : project(std::move(project)) {}
    QString exportKeepingOpen() const override { return project; }
    void whenExportEnds(std::function<void()> ended) override { exportWaiters.push_back(std::move(ended)); }
    // The export ends, as the editor tells it.
    void endExport() {
        project.clear();
        for (const auto& ended : std::exchange(exportWaiters, {}))
            ended();
    }
    QString project;
    std::vector<std::function<void()>> exportWaiters;
};

QMessageBox* exportsNote() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("quitWaitsForExport") && window->isVisible())
            return qobject_cast<QMessageBox*>(window);
    return nullptr;
}

// A quit while exports run asks every other editor, closes
// those that answer, and then names every project whose export runs in one note, in the chosen
// language; the exporting editors are left as they are and the application goes on, whichever
// way the quit came (the tray's or the menu's Quit, a restart).
TEST_F(ApplicationTest, QuittingWhileExportsRunAsksTheOthersAndNamesTheExports) {
    PermissionManager permissions([] { return capabilities(true, true); });
    struct Case {
        const char* table;
        bool otherEditor; // an editor besides the exporting ones
        bool relaunch;
    };
    const Case cases[] = {{"en", true, false}, {"zh-Hans", true, true}, {"zh-Hant", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        LocalizationTables tables;
        tables.setTableName(QString::fromLatin1(c.table));
        QCoreApplication::installTranslator(&tables);
        ApplicationDelegate delegate(permissions);
        ExportingEditor changed(QStringLiteral("Changed Demo"));
        ExportingEditor untouched(QStringLiteral("Other Demo"));
        AskingEditor other;
        QWidget launcher;
        changed.show();
        if (c.otherEditor)
            other.show();
        untouched.show();
        launcher.show();
        bool dropped = false;
        const bool proceeds = c.relaunch ? delegate.relaunch([&] { dropped = true; }) : delegate.requestQuit();

        if (c.otherEditor) {
            // The other editor is asked; the exporting ones are not, and nothing is said yet.
            EXPECT_TRUE(proceeds);
            EXPECT_TRUE(delegate.isQuitPending());
            EXPECT_EQ(other.questions, 1);
            EXPECT_EQ(exportsNote(), nullptr);
            // It saves and closes.
            other.forced = true;
            other.close();
            for (const auto& ended : std::exchange(other.waiters, {}))
                ended(true);
        } else {
            EXPECT_FALSE(proceeds);
        }
        QMessageBox* note = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (note = exportsNote()) != nullptr; })) << "nothing said why the quit stopped";
        EXPECT_EQ(note->windowTitle(), tables.text(QStringLiteral("quit_waits_for_export_title")));
        for (const QString& project : {changed.project, untouched.project})
            EXPECT_TRUE(note->text().contains(tables.text(QStringLiteral("quit_waits_for_export_message")).arg(project)))
                << note->text().toStdString();
        EXPECT_FALSE(delegate.isQuitPending());
        EXPECT_FALSE(delegate.hasTerminated());
        EXPECT_EQ(dropped, c.relaunch);
        EXPECT_FALSE(other.isVisible());
        for (ExportingEditor* exporting : {&changed, &untouched}) {
            EXPECT_TRUE(exporting->isVisible());
            EXPECT_EQ(exporting->questions, 0) << "an exporting editor was asked to close";
        }
        EXPECT_TRUE(launcher.isVisible()) << "the application goes on";

        // Quitting again while the note is open keeps one note.
        EXPECT_FALSE(delegate.requestQuit());
        QApplication::processEvents();
        int notes = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            notes += window->objectName() == QStringLiteral("quitWaitsForExport") && window->isVisible();
        EXPECT_EQ(notes, 1);
        QPointer<QMessageBox> closing = note;
        note->close();
        ASSERT_TRUE(test::waitUntil([&] { return !closing; }));

        // Once the exports have ended, the quit asks them as any editor.
        changed.project.clear();
        untouched.project.clear();
        EXPECT_TRUE(delegate.requestQuit());
        EXPECT_EQ(changed.questions, 1);
        EXPECT_EQ(untouched.questions, 1);
        for (AskingEditor* asked : {&changed, &untouched})
            for (const auto& ended : std::exchange(asked->waiters, {}))
                ended(false); // the user keeps them
        EXPECT_FALSE(delegate.isQuitPending());
        QCoreApplication::removeTranslator(&tables);
    }
}

// The note that exports keep the application open, left open, follows them: it names only the
// exports still running and closes once none runs, without taking the quit up again.
TEST_F(ApplicationTest, TheExportsNoteNamesTheExportsStillRunningAndClosesWithTheLast) {
    PermissionManager permissions([] { return capabilities(true, true); });
    ApplicationDelegate delegate(permissions);
    ExportingEditor first(QStringLiteral("First Demo"));
    ExportingEditor second(QStringLiteral("Second Demo"));
    first.show();
    second.show();
    const auto names = [](const QMessageBox& note, const ExportingEditor& editor) {
        return note.text().contains(localizedFormat("quit_waits_for_export_message", {editor.project}));
    };
    // Quit twice meanwhile: one note, each export followed once.
    EXPECT_FALSE(delegate.requestQuit());
    EXPECT_FALSE(delegate.requestQuit());
    QPointer<QMessageBox> note;
    ASSERT_TRUE(test::waitUntil([&] { return (note = exportsNote()) != nullptr; }));
    EXPECT_TRUE(names(*note, first) && names(*note, second)) << note->text().toStdString();

    const QString firstProject = first.project;
    first.endExport();
    ASSERT_TRUE(note && note->isVisible()) << "the note closed while an export runs";
    EXPECT_FALSE(note->text().contains(firstProject)) << "the note names an export that ended: " << note->text().toStdString();
    EXPECT_TRUE(names(*note, second)) << note->text().toStdString();

    second.endExport();
    EXPECT_TRUE(test::waitUntil([&] { return !note || !note->isVisible(); })) << "the note stays with no export running";
    EXPECT_FALSE(delegate.isQuitPending());
    EXPECT_FALSE(delegate.hasTerminated());
    EXPECT_EQ(first.questions + second.questions, 0) << "the quit was taken up again";
    EXPECT_TRUE(first.isVisible() && second.isVisible());
}

// The menus' keys work in every window of ours, not only in those that show the menus: Quit's and
// Settings' in the settings window, which has no menu bar, and in a note over an editor.
TEST_F(ApplicationTest, TheMenusKeysWorkInEveryWindowOfOurs) {
    test::XTestInput input;
    if (!input.isOpen())
        GTEST_SKIP() << "needs an X11 display with XTest";
    MenuManager& menus = MenuManager::shared();
    menus.setupMainMenu();
    int quits = 0;
    menus.setQuitHandler([&] { ++quits; });
    const auto noQuitHandler = qScopeGuard([&] { menus.setQuitHandler({}); });
    WindowManager& windows = WindowManager::shared();
    windows.setSettingsMaker([](const std::optional<QString>&) {
        auto* settings = new QWidget;
        auto* layout = new QVBoxLayout(settings);
        layout->addWidget(new QLineEdit(settings));
        return settings;
    });
    const auto noSettingsMaker = qScopeGuard([&] { windows.setSettingsMaker({}); });
    QWidget editor;
    auto* editorLayout = new QVBoxLayout(&editor);
    editorLayout->setMenuBar(menus.makeMenuBar(&editor));
    editor.resize(800, 500);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    struct Case {
        const char* name;
        std::function<QWidget*()> show;
    };
    const Case cases[] = {
        {"the settings window",
         [&] {
             windows.showSettings(std::nullopt);
             return windows.window(WindowRegistry::settingsWindow);
         }},
        {"the note that no file manager could open a place",
         [&]() -> QWidget* {
             auto* note = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"),
                                          QStringLiteral("No File Manager Could Open It"), QMessageBox::NoButton, &editor);
             note->setAttribute(Qt::WA_DeleteOnClose);
             note->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
             note->setWindowModality(Qt::NonModal);
             note->show();
             return note;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> window = c.show();
        ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == window; }))
            << "the window did not take the keyboard";
        const int before = quits;
        input.pressKeys({XK_Control_L, XK_q});
        EXPECT_TRUE(test::waitUntil([&] { return quits == before + 1; })) << "Ctrl+Q did not quit";

        if (!windows.isWindowVisible(WindowRegistry::settingsWindow)) {
            input.pressKeys({XK_Control_L, XK_comma});
            EXPECT_TRUE(test::waitUntil([&] { return windows.isWindowVisible(WindowRegistry::settingsWindow); }))
                << "Ctrl+, opened no settings";
        }
        windows.closeWindow(WindowRegistry::settingsWindow);
        if (window)
            window->close();
        QApplication::processEvents();
    }
}

// The session ending (the session manager's quit at logout arrives as the platform's Quit
// event) asks nothing: an editor that would ask closes as forced and the event loop ends.
TEST_F(ApplicationTest, TheSessionEndingEndsTheApplicationWithoutQuestions) {
    PermissionManager permissions([] { return capabilities(true, true); });
    ApplicationDelegate delegate(permissions);
    RecordingControls controls;
    controls.isCapturing = [] { return false; };
    delegate.setRecordingControls(controls);
    QCoreApplication::instance()->installEventFilter(&delegate);
    AskingEditor editor;
    editor.show();
    QTimer::singleShot(200, &delegate, [] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    });
    // Stopped with the test: left running, it would end a later test's event loop and write
    // into what has taken this test's place on the stack.
    bool stillRunning = false;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        stillRunning = true;
        QCoreApplication::exit(1);
    });
    giveUp.start(test::milliseconds(test::busyMachineTimeout));
    QApplication::exec();
    giveUp.stop();
    QCoreApplication::instance()->removeEventFilter(&delegate);
    EXPECT_FALSE(stillRunning) << "the application went on after the session ended";
    EXPECT_EQ(editor.questions, 0);
    EXPECT_TRUE(editor.forced);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(delegate.hasTerminated());
}

// The tray's menu and its recent projects, opened during a recording (to stop it), are in none of
// its frames, as our other windows are not: where they stand, the frames show what lies beneath.
TEST_F(ApplicationTest, TheTrayMenusAreLeftOutOfRecordedFrames) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X11 display";
    const QColor beneath(20, 160, 60);
    QWidget backdrop;
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, beneath);
    backdrop.setPalette(palette);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(60, 60, 600, 500);
    // Another application's window, as a recording shows it: registered as one of ours it keeps.
    WindowManager::shared().registerWindow(&backdrop, QStringLiteral("backdrop"));
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));

    MenuManager& menus = MenuManager::shared();
    menus.setupStatusBarIcon();
    WindowManager& windows = WindowManager::shared();
    // A capture of the display as a recording runs it: it follows the windows left out.
    std::mutex mutex;
    QImage lastFrame;
    int frames = 0;
    X11ScreenSource capture;
    ScreenCaptureSettings settings;
    settings.frameRate = 30;
    settings.excludedWindows = windows.registeredWindowNumbers();
    ASSERT_TRUE(capture.start(
        settings,
        [&](const ScreenFramePtr& frame) {
            std::lock_guard lock(mutex);
            ++frames;
            // An idle tick records the last complete frame again.
            if (frame->pixels)
                lastFrame = QImage(frame->pixels, frame->size.width(), frame->size.height(), frame->bytesPerLine,
                                   QImage::Format_RGB32)
                                .copy();
        },
        [](const Error&) {}));
    windows.setBlockedWindowsObserver([&] { capture.setExcludedWindows(windows.registeredWindowNumbers()); });
    const auto framesSoFar = [&] {
        std::lock_guard lock(mutex);
        return frames;
    };

    const std::pair<const char*, QMenu*> cases[] = {{"the tray's menu", menus.statusMenu()},
                                                    {"its recent projects", menus.recentFilesMenu()}};
    for (const auto& [name, menu] : cases) {
        SCOPED_TRACE(name);
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(200, 160));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const qreal scale = menu->devicePixelRatio();
        const QRect onScreen(menu->geometry().topLeft() * scale, menu->geometry().size() * scale);
        // The display shows the menu over the backdrop.
        ASSERT_TRUE(test::waitUntil([&] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return test::shareNotNear(screen, onScreen, beneath) > 0.5;
        })) << "the menu is not on the display";
        // The frames taken from then on show the backdrop where it stands.
        const int from = framesSoFar();
        ASSERT_TRUE(test::waitUntil([&] { return framesSoFar() >= from + 5; })) << "the capture takes no frames";
        QImage frame;
        {
            std::lock_guard lock(mutex);
            frame = lastFrame;
        }
        ASSERT_FALSE(frame.isNull());
        EXPECT_LT(test::shareNotNear(frame, onScreen, beneath), 0.01) << "the menu is in the recorded frame";
        menu->hide();
        QApplication::processEvents();
    }
    windows.setBlockedWindowsObserver(nullptr);
    capture.stop();
}

// After a killed recording was recovered, the user is told which, in the chosen language, and
// Open opens its editor.
TEST_F(ApplicationTest, RecoveredRecordingsAreNamedWithAnOpenAction) {
    QTemporaryDir root;
    QStringList projects;
    for (const char* name : {"Recording-A", "Recording-B"}) {
        const QString project = root.filePath(QString::fromLatin1(name) + QStringLiteral(".qvrx"));
        QDir().mkpath(project);
        ASSERT_TRUE(writeProjectInfo(project, makeNewProjectInfo(QString::fromLatin1(name),
                                                                 QDateTime::currentDateTimeUtc().addSecs(projects.size()))));
        projects.append(project);
    }
    EXPECT_EQ(showRecoveredRecordingsNotice({}), nullptr);
    struct Case {
        const char* table;
        QStringList projects;
        QString title;
    };
    const Case cases[] = {
        {"en", {projects[0]}, QStringLiteral("Recording Recovered")},
        {"zh-Hans", projects, QStringLiteral("录制已恢复")},
        {"zh-Hant", {projects[1]}, QStringLiteral("錄製已恢復")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        LocalizationTables tables;
        tables.setTableName(QString::fromLatin1(c.table));
        QCoreApplication::installTranslator(&tables);
        QPointer<QMessageBox> notice = showRecoveredRecordingsNotice(c.projects);
        ASSERT_TRUE(notice);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
        EXPECT_EQ(notice->windowTitle(), c.title);
        for (const QString& project : c.projects)
            EXPECT_TRUE(notice->text().contains(QFileInfo(project).completeBaseName())) << notice->text().toStdString();
        EXPECT_FALSE(test::saveScreenshot(*notice, QStringLiteral("shell-recovered-recordings-") + c.table).isEmpty());
        auto* open = notice->findChild<QPushButton*>(QStringLiteral("openRecoveredButton"));
        ASSERT_TRUE(open);
        open->click();
        for (const QString& project : c.projects) {
            const QString identifier = WindowManager::projectIdentifier(project);
            EXPECT_TRUE(test::waitUntil([&] { return WindowManager::shared().hasWindow(identifier); })) << identifier.toStdString();
        }
        EXPECT_TRUE(test::waitUntil([&] { return !notice; }));
        QCoreApplication::removeTranslator(&tables);
        TearDown();
    }
}

TEST_F(ApplicationTest, ASecondLaunchHandsItsFilesToTheFirst) {
    const QString key = QStringLiteral("quorvex-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(key);
    SingleInstance second(key);
    EXPECT_FALSE(second.sendToRunningInstance({})); // nobody listens yet
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::openRequested, [&](const QStringList& files) { received << files; });
    const QStringList files{QStringLiteral("/tmp/a.qvrx"), QStringLiteral("/tmp/b c.qvrx")};
    EXPECT_TRUE(second.sendToRunningInstance(files));
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], files);
    EXPECT_TRUE(second.sendToRunningInstance({}));
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 2; }));
    EXPECT_TRUE(received[1].isEmpty());
}

TEST_F(ApplicationTest, GlobalShortcutsActOnlyWhileRecording) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X11 display";
    GlobalShortcuts shortcuts;
    ASSERT_TRUE(shortcuts.bind(GlobalShortcuts::stop, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9)));
    ASSERT_TRUE(shortcuts.bind(GlobalShortcuts::pauseResume, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10)));

    bool capturing = false;
    QStringList calls;
    PermissionManager permissions([] { return capabilities(true, true); });
    ApplicationDelegate delegate(permissions);
    delegate.setRecordingControls(RecordingControls{
        [&] { return capturing; }, [&] { calls << QStringLiteral("synthetic"); }, [&] { calls << QStringLiteral("stop"); },
        [&] { calls << QStringLiteral("cancel"); }, [&] { calls << QStringLiteral("pause"); }});
    QStringList activations;
    QObject::connect(&shortcuts, &GlobalShortcuts::activated, [&](const QString& name) {
        activations << name;
        delegate.handleGlobalShortcut(name);
    });

    test::XTestInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    keyboard.pressKeys({XK_Control_L, XK_Shift_L, XK_F9});
    ASSERT_TRUE(test::waitUntil([&] { return activations.size() == 1; }));
    EXPECT_TRUE(calls.isEmpty()); // no recording: nothing at all

    capturing = true;
    keyboard.pressKeys({XK_Control_L, XK_Shift_L, XK_F9});
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("synthetic"), QStringLiteral("stop")}));

    // With NumLock on (where the keymap has it), the same combination still acts; pause runs at once.
    keyboard.key(XK_Num_Lock);
    keyboard.pressKeys({XK_Control_L, XK_Shift_L, XK_F10});
    keyboard.key(XK_Num_Lock);
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 4; }));
    EXPECT_EQ(calls.mid(2), (QStringList{QStringLiteral("synthetic"), QStringLiteral("pause")}));
    EXPECT_EQ(activations.last(), GlobalShortcuts::pauseResume);

    // Held past the keyboard's repeat delay, a combination still acts once: pause is not flipped
    // back and forth for as long as the keys are down.
    activations.clear();
    keyboard.holdKeys({XK_Control_L, XK_Shift_L, XK_F10}, std::chrono::milliseconds(1500));
    keyboard.pressKeys({XK_Control_L, XK_Shift_L, XK_F9});
    ASSERT_TRUE(test::waitUntil([&] { return activations.contains(GlobalShortcuts::stop); }));
    EXPECT_EQ(activations, (QStringList{GlobalShortcuts::pauseResume, GlobalShortcuts::stop}));
}

// Bare keys stored by an older version (Cancel on a plain A, Stop on Esc) are not grabbed: typed
// into another window during a recording they reach that window and cancel nothing, while a
// combination with modifiers beside them still acts.
TEST_F(ApplicationTest, APlainKeyTypedIntoAnotherWindowActsOnNoRecording) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X11 display";
    KeyboardShortcuts::write(GlobalShortcuts::cancel, QKeySequence(Qt::Key_A));
    KeyboardShortcuts::write(GlobalShortcuts::stop, QKeySequence(Qt::Key_Escape));
    KeyboardShortcuts::write(GlobalShortcuts::pauseResume, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    const std::unique_ptr<void, std::function<void(void*)>> forget(this, [](void*) {
        for (const QString& name : GlobalShortcuts::names)
            KeyboardShortcuts::write(name, {});
    });

    GlobalShortcuts shortcuts;
    const test::LogCapture log;
    EXPECT_EQ(shortcuts.grabStoredShortcuts().size(), 2);
    for (const char* line : {"ERROR Global shortcut \"cancel\" (A) not bound", "ERROR Global shortcut \"stop\" (Esc) not bound"})
        EXPECT_EQ(log.linesStartingWith(QString::fromLatin1(line)).size(), 1) << line;
    EXPECT_EQ(shortcuts.boundShortcut(GlobalShortcuts::cancel), std::nullopt);
    EXPECT_EQ(shortcuts.boundShortcut(GlobalShortcuts::stop), std::nullopt);

    QStringList calls;
    PermissionManager permissions([] { return capabilities(true, true); });
    ApplicationDelegate delegate(permissions);
    delegate.setRecordingControls(RecordingControls{
        [] { return true; }, [] {}, [&] { calls << QStringLiteral("stop"); },
        [&] { calls << QStringLiteral("cancel"); }, [&] { calls << QStringLiteral("pause"); }});
    QObject::connect(&shortcuts, &GlobalShortcuts::activated, &delegate, &ApplicationDelegate::handleGlobalShortcut);

    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.setFocus();
    test::XTestInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    for (const unsigned long keysym : {XK_h, XK_e, XK_l, XK_l, XK_o, XK_space, XK_a, XK_Escape})
        keyboard.key(keysym);
    EXPECT_TRUE(test::waitUntil([&] { return other.text() == QStringLiteral("hello a"); })) << other.text().toStdString();

    // Pressed twice: whatever the typed keys set off is done by the time the second pause acts.
    const QStringList pauses{QStringLiteral("pause"), QStringLiteral("pause")};
    keyboard.pressKeys({XK_Control_L, XK_Alt_L, XK_x});
    ASSERT_TRUE(test::waitUntil([&] { return calls.contains(QStringLiteral("pause")); }));
    keyboard.pressKeys({XK_Control_L, XK_Alt_L, XK_x});
    ASSERT_TRUE(test::waitUntil([&] { return calls.count(QStringLiteral("pause")) == 2; }));
    EXPECT_EQ(calls, pauses);
}

TEST_F(ApplicationTest, ACombinationHeldByAnotherClientIsReported) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X11 display";
    // Another client holds Ctrl+Shift+F11.
    const test::XTestInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other(xcb_connect(nullptr, nullptr),
                                                                             xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other.get())).data->root;
    xcb_void_cookie_t cookie =
        xcb_grab_key_checked(other.get(), 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
                             xcb_keycode_t(keyboard.keyCode(XK_F11)), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    ASSERT_EQ(xcb_request_check(other.get(), cookie), nullptr);

    GlobalShortcuts shortcuts;
    QStringList failures;
    QObject::connect(&shortcuts, &GlobalShortcuts::grabFailed, [&](const QString& name, const QString&) { failures << name; });
    const Status bound = shortcuts.bind(GlobalShortcuts::cancel, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
    EXPECT_FALSE(bound);
    EXPECT_EQ(failures, QStringList{GlobalShortcuts::cancel});
    EXPECT_EQ(shortcuts.boundShortcut(GlobalShortcuts::cancel), std::nullopt);

    // Stored shortcuts survive in the settings; an empty one clears.
    ASSERT_TRUE(shortcuts.setShortcut(GlobalShortcuts::stop, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    EXPECT_EQ(GlobalShortcuts::storedShortcut(GlobalShortcuts::stop), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    ASSERT_TRUE(shortcuts.setShortcut(GlobalShortcuts::stop, QKeySequence()));
    EXPECT_EQ(GlobalShortcuts::storedShortcut(GlobalShortcuts::stop), std::nullopt);
}

} // namespace

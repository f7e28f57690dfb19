#include "shell/application_delegate.h"
#include "shell/global_shortcuts.h"
#include "shell/permission_window.h"
#include "shell/single_instance.h"
#include "shell/window_manager.h"

#include "project/project_info.h"
#include "recording/permission_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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

// Presses a key combination through XTest on a connection of its own, as a user would.
class FakeKeyboard {
public:
    FakeKeyboard() : m_connection(xcb_connect(nullptr, nullptr)), m_symbols(xcb_key_symbols_alloc(m_connection)) {}
    ~FakeKeyboard() {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        free(codes);
        return code;
    }
    void press(const QList<xcb_keysym_t>& keysyms) {
        for (const xcb_keysym_t keysym : keysyms)
            fake(XCB_KEY_PRESS, keycode(keysym));
        for (auto it = keysyms.crbegin(); it != keysyms.crend(); ++it)
            fake(XCB_KEY_RELEASE, keycode(*it));
        xcb_flush(m_connection);
    }
    xcb_connection_t* connection() const { return m_connection; }

private:
    void fake(uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    xcb_connection_t* m_connection;
    xcb_key_symbols_t* m_symbols;
};

constexpr xcb_keysym_t controlKey = 0xffe3;
constexpr xcb_keysym_t shiftKey = 0xffe1;
constexpr xcb_keysym_t numLockKey = 0xff7f;
constexpr xcb_keysym_t f9Key = 0xffc6;
constexpr xcb_keysym_t f10Key = 0xffc7;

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

    FakeKeyboard keyboard;
    keyboard.press({controlKey, shiftKey, f9Key});
    ASSERT_TRUE(test::waitUntil([&] { return activations.size() == 1; }));
    EXPECT_TRUE(calls.isEmpty()); // no recording: nothing at all

    capturing = true;
    keyboard.press({controlKey, shiftKey, f9Key});
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("synthetic"), QStringLiteral("stop")}));

    // With NumLock on (where the keymap has it), the same combination still acts; pause runs at once.
    keyboard.press({numLockKey});
    keyboard.press({controlKey, shiftKey, f10Key});
    keyboard.press({numLockKey});
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 4; }));
    EXPECT_EQ(calls.mid(2), (QStringList{QStringLiteral("synthetic"), QStringLiteral("pause")}));
    EXPECT_EQ(activations.last(), GlobalShortcuts::pauseResume);
}

TEST_F(ApplicationTest, ACombinationHeldByAnotherClientIsReported) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X11 display";
    FakeKeyboard other;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other.connection())).data->root;
    xcb_void_cookie_t cookie = xcb_grab_key_checked(other.connection(), 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
                                                    other.keycode(0xffc8), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    ASSERT_EQ(xcb_request_check(other.connection(), cookie), nullptr);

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

TEST_F(ApplicationTest, PermissionWindowShowsEachPermissionsState) {
    struct Case {
        bool screen;
        bool accessibility;
        const char* screenshot;
    };
    for (const Case& c : {Case{false, false, "shell-permission-window-missing"},
                          Case{true, false, "shell-permission-window-accessibility-missing"},
                          Case{true, true, "shell-permission-window-granted"}}) {
        SCOPED_TRACE(c.screenshot);
        PermissionManager permissions([&] { return capabilities(c.screen, c.accessibility); });
        PermissionWindow window(permissions);
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(window.accessibilityCard().grant->isVisible(), !c.accessibility);
        EXPECT_EQ(window.screenRecordingCard().grant->isVisible(), !c.screen);
        EXPECT_TRUE(window.restartButton()->isVisible());
        EXPECT_FALSE(test::saveScreenshot(window, QString::fromLatin1(c.screenshot)).isEmpty());
    }
}

} // namespace

// The shortcut fields of the settings window, driven by key events into the real field on a
// display of their own, where the global shortcuts are really grabbed.
#include "project/app_language.h"
#include "project/keyboard_shortcuts.h"
#include "project/localized_text.h"
#include "project/log_capture.h"
#include "shell/global_shortcuts.h"
#include "shell/window_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"
#include "ui/settings/settings_sidebar.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/shortcuts_settings_page.h"

#include <QApplication>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <X11/keysym.h>

#include <functional>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

const QKeySequence stored(Qt::CTRL | Qt::ALT | Qt::Key_Q);

class ShortcutsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlobalShortcuts::shared().setShortcut(GlobalShortcuts::stop, stored));
        WindowManager::shared().setSettingsMaker(
            [](const std::optional<QString>& page) { return new SettingsWindow(page); });
    }
    void TearDown() override {
        WindowManager::shared().closeWindow(QStringLiteral("settings"));
        GlobalShortcuts::shared().setShortcut(GlobalShortcuts::stop, {});
    }

    // Settings opened on the shortcuts page, as the application opens it, with the focus in
    // the stop field.
    SettingsWindow* openSettings() {
        WindowManager::shared().showSettings(QStringLiteral("shortcuts"));
        auto* window = qobject_cast<SettingsWindow*>(WindowManager::shared().window(QStringLiteral("settings")));
        EXPECT_TRUE(window);
        if (!window)
            return nullptr;
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QKeySequenceEdit* field = stopField(*window);
        field->setFocus();
        EXPECT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
        return window;
    }
    static ShortcutsSettingsPage* page(SettingsWindow& window) {
        return qobject_cast<ShortcutsSettingsPage*>(window.pageWidget());
    }
    static ShortcutField* stopField(SettingsWindow& window) { return page(window)->recorder(0); }
    static QString shownText(QKeySequenceEdit& field) { return field.findChild<QLineEdit*>()->text(); }

    // What the next recording grabs: the stored combination, read back through the service,
    // and the one grabbed on the display now.
    static void expectShortcut(const QKeySequence& expected) {
        EXPECT_EQ(GlobalShortcuts::storedShortcut(GlobalShortcuts::stop).value_or(QKeySequence()), expected);
        EXPECT_EQ(GlobalShortcuts::shared().boundShortcut(GlobalShortcuts::stop).value_or(QKeySequence()), expected);
        GlobalShortcuts::shared().grabStoredShortcuts();
        EXPECT_EQ(GlobalShortcuts::shared().boundShortcut(GlobalShortcuts::stop).value_or(QKeySequence()), expected);
    }
};

// Only a complete combination replaces a shortcut, and only the clear button removes one: a
// lone modifier, whether tapped or left pressed when the window closes or the focus moves, ends
// the editing with the stored shortcut in place.
TEST_F(ShortcutsPageTest, OnlyACompleteCombinationReplacesTheShortcut) {
    struct Case {
        const char* name;
        std::function<void(SettingsWindow&, QKeySequenceEdit&)> act;
        QKeySequence expected;
    };
    const Case cases[] = {
        {"a lone Alt tap",
         [](SettingsWindow&, QKeySequenceEdit& field) {
             QTest::keyPress(&field, Qt::Key_Alt, Qt::AltModifier);
             QTest::keyRelease(&field, Qt::Key_Alt);
         },
         stored},
        {"Alt pressed as the window closes (Alt+F4)",
         [](SettingsWindow& window, QKeySequenceEdit& field) {
             QTest::keyPress(&field, Qt::Key_Alt, Qt::AltModifier);
             window.close();
         },
         stored},
        {"Ctrl+Shift pressed as the focus moves on",
         [](SettingsWindow& window, QKeySequenceEdit& field) {
             QTest::keyPress(&field, Qt::Key_Control, Qt::ControlModifier);
             QTest::keyPress(&field, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
             window.sidebar()->setFocus();
         },
         stored},
        {"a complete combination",
         [](SettingsWindow&, QKeySequenceEdit& field) {
             QTest::keyClick(&field, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
         },
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)},
        {"the clear button, then the window closed",
         [](SettingsWindow& window, QKeySequenceEdit&) {
             page(window)->clearButton(0)->click();
             window.close();
         },
         QKeySequence()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored here, not through the page: a new window shows it.
        WindowManager::shared().closeWindow(QStringLiteral("settings"));
        GlobalShortcuts::shared().setShortcut(GlobalShortcuts::stop, stored);
        SettingsWindow* window = openSettings();
        ASSERT_TRUE(window);
        QKeySequenceEdit* field = stopField(*window);
        EXPECT_EQ(field->keySequence(), stored);
        QSignalSpy finished(field, &QKeySequenceEdit::editingFinished);
        c.act(*window, *field);
        // The field ends its editing a second after the first key pressed is let go, or when
        // it loses the focus.
        ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(field->keySequence(), c.expected);
        expectShortcut(c.expected);

        // Settings reopened shows what is stored.
        window->close();
        window = openSettings();
        ASSERT_TRUE(window);
        EXPECT_EQ(stopField(*window)->keySequence(), c.expected);
        window->close();
    }
}

// A global shortcut takes its key from every application, so a key typed into the field must
// carry Ctrl, Alt or Super to become one (function keys aside). Esc backs out of the editing;
// a bare key is refused with a word in the field, and leaving the field shows the stored
// shortcut again.
TEST_F(ShortcutsPageTest, APlainKeyNeverBecomesAGlobalShortcut) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool refused;
        QKeySequence expected;
    };
    const Case cases[] = {
        {"Esc", Qt::Key_Escape, Qt::NoModifier, false, stored},
        {"a plain A", Qt::Key_A, Qt::NoModifier, true, stored},
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, true, stored},
        {"a plain Space", Qt::Key_Space, Qt::NoModifier, true, stored},
        {"F5", Qt::Key_F5, Qt::NoModifier, false, QKeySequence(Qt::Key_F5)},
        {"Ctrl+Alt+X", Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, false,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X)},
        {"Ctrl+Esc", Qt::Key_Escape, Qt::ControlModifier, false, QKeySequence(Qt::CTRL | Qt::Key_Escape)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowManager::shared().closeWindow(QStringLiteral("settings"));
        GlobalShortcuts::shared().setShortcut(GlobalShortcuts::stop, stored);
        SettingsWindow* window = openSettings();
        ASSERT_TRUE(window);
        ShortcutField* field = stopField(*window);
        QSignalSpy finished(field, &QKeySequenceEdit::editingFinished);
        QTest::keyClick(field, Qt::Key(c.key), c.modifiers);
        if (c.refused) {
            EXPECT_TRUE(field->showsRefusal());
            EXPECT_EQ(shownText(*field), localizedText("shortcut_needs_modifier"));
            EXPECT_EQ(finished.count(), 0);
            expectShortcut(stored);
            window->sidebar()->setFocus();
        }
        ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
        EXPECT_FALSE(field->showsRefusal());
        EXPECT_EQ(field->keySequence(), c.expected);
        EXPECT_EQ(shownText(*field), c.expected.toString(QKeySequence::NativeText));
        expectShortcut(c.expected);
        window->close();
    }
}

// One combination belongs to one shortcut: typed into another's field (Stop's into Cancel's), it
// is refused with a word under the field naming the shortcut that holds it, in the interface's
// language, and the field and Cancel keep what they had. Stop's combination is grabbed from the
// whole desktop, so its key reaches us through the grab, not the field, and must not stop
// anything; without the grab (another client holds it) the field hears it as typed.
TEST_F(ShortcutsPageTest, ACombinationAnotherShortcutHoldsIsRefusedByName) {
    const QKeySequence cancelKeys(Qt::CTRL | Qt::ALT | Qt::Key_C);
    const auto restore = qScopeGuard([] {
        GlobalShortcuts::shared().setShortcut(GlobalShortcuts::cancel, {});
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    });
    struct Case {
        AppLanguage language;
        const char* table;
        const char* holder; // Stop's name as that language writes it
        bool grabbed;
    };
    const Case cases[] = {{AppLanguage::English, "en", "Stop", true},
                          {AppLanguage::Chinese, "zh-Hans", "停止", true},
                          {AppLanguage::TraditionalChinese, "zh-Hant", "停止", true},
                          {AppLanguage::English, "en", "Stop", false},
                          {AppLanguage::Chinese, "zh-Hans", "停止", false}};
    test::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << (c.grabbed ? " grabbed" : " not grabbed"));
        WindowManager::shared().closeWindow(QStringLiteral("settings"));
        LanguageManager::shared().setSelectedLanguage(c.language);
        ASSERT_TRUE(GlobalShortcuts::shared().setShortcut(GlobalShortcuts::stop, stored));
        ASSERT_TRUE(GlobalShortcuts::shared().setShortcut(GlobalShortcuts::cancel, cancelKeys));
        if (!c.grabbed)
            GlobalShortcuts::shared().unbind(GlobalShortcuts::stop);
        SettingsWindow* window = openSettings();
        ASSERT_TRUE(window);
        ShortcutsSettingsPage* shortcuts = page(*window);
        ShortcutField* field = shortcuts->recorder(2);
        field->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
        QSignalSpy acted(&GlobalShortcuts::shared(), &GlobalShortcuts::activated);
        if (c.grabbed)
            input.pressKeys({XK_Control_L, XK_Alt_L, XK_q});
        else
            QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        const QString expected =
            localizedText("shortcut_held_by").arg(stored.toString(QKeySequence::NativeText), QString::fromUtf8(c.holder));
        ASSERT_TRUE(test::waitUntil([&] { return shortcuts->heldMessage(2) == expected; }))
            << shortcuts->heldMessage(2).toStdString();
        EXPECT_TRUE(shortcuts->heldMessage(2).contains(QString::fromUtf8(c.holder)));
        // The keys let go, the field still shows Cancel's combination and nothing was stopped.
        QTest::qWait(1500);
        EXPECT_EQ(field->keySequence(), cancelKeys);
        EXPECT_EQ(shownText(*field), cancelKeys.toString(QKeySequence::NativeText));
        EXPECT_EQ(GlobalShortcuts::storedShortcut(GlobalShortcuts::cancel), cancelKeys);
        EXPECT_EQ(GlobalShortcuts::shared().boundShortcut(GlobalShortcuts::cancel), cancelKeys);
        EXPECT_EQ(GlobalShortcuts::storedShortcut(GlobalShortcuts::stop), stored);
        EXPECT_EQ(acted.count(), 0);
        EXPECT_TRUE(shortcuts->heldMessage(0).isEmpty());
        if (c.grabbed)
            test::saveScreenshot(*window, QStringLiteral("settings_shortcut_held_%1").arg(QString::fromLatin1(c.table)));

        // A combination nobody holds is taken, and the word goes.
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_TRUE(test::waitUntil([&] { return shortcuts->heldMessage(2).isEmpty(); }));
        EXPECT_EQ(GlobalShortcuts::storedShortcut(GlobalShortcuts::cancel), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
        window->close();
    }
}

// A bare key stored by an older version is neither grabbed nor shown; the log names it.
TEST_F(ShortcutsPageTest, AStoredBareKeyIsNotBound) {
    KeyboardShortcuts::write(GlobalShortcuts::stop, QKeySequence(Qt::Key_Escape));
    test::LogCapture log;
    const QList<Error> failures = GlobalShortcuts::shared().grabStoredShortcuts();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(GlobalShortcuts::shared().boundShortcut(GlobalShortcuts::stop), std::nullopt);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("ERROR Global shortcut \"stop\" (Esc) not bound")).size(), 1)
        << log.lines().join(u'\n').toStdString();
    SettingsWindow* window = openSettings();
    ASSERT_TRUE(window);
    EXPECT_TRUE(stopField(*window)->keySequence().isEmpty());
}

// The user's own Alt+F4, pressed through the display while the stop field has the focus: the
// window manager closes the window and the shortcut stays. Without a window manager the keys
// reach the field as a combination to record, so this runs only under one.
TEST_F(ShortcutsPageTest, AltF4ClosingTheWindowKeepsTheShortcut) {
    if (qEnvironmentVariableIsEmpty("QUORVEX_TEST_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs a window manager that closes windows on Alt+F4";
    test::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QPointer<SettingsWindow> window = openSettings();
        ASSERT_TRUE(window);
        QKeySequenceEdit* field = stopField(*window);
        QSignalSpy finished(field, &QKeySequenceEdit::editingFinished);
        input.pressKeys({XK_Alt_L, XK_F4});
        ASSERT_TRUE(test::waitUntil([&] { return !window->isVisible(); }));
        ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(field->keySequence(), stored);
        expectShortcut(stored);
    }
}

// Without a window manager Settings has no close button: Escape and Ctrl+W, pressed through the
// display, close it. Escape in the shortcut field only backs out of the field.
TEST_F(ShortcutsPageTest, EscapeAndCtrlWCloseTheWindowButEscapeInTheFieldOnlyBacksOut) {
    test::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    struct Case {
        const char* name;
        bool escape; // else Ctrl+W
    };
    const Case cases[] = {{"Escape", true}, {"Ctrl+W", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<SettingsWindow> window = openSettings();
        ASSERT_TRUE(window);
        ShortcutField* field = stopField(*window);
        if (c.escape) {
            QSignalSpy finished(field, &QKeySequenceEdit::editingFinished);
            input.pressKeys({XK_Escape});
            ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
            QTest::qWait(200);
            EXPECT_TRUE(window && window->isVisible()) << "Escape in the shortcut field closed the window";
            EXPECT_EQ(field->keySequence(), stored);
            expectShortcut(stored);
        }
        window->sidebar()->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return window->sidebar()->hasFocus(); }));
        if (c.escape)
            input.pressKeys({XK_Escape});
        else
            input.pressKeys({XK_Control_L, XK_w});
        EXPECT_TRUE(test::waitUntil([&] { return !window || !window->isVisible(); }));
    }
}

} // namespace
} // namespace qv

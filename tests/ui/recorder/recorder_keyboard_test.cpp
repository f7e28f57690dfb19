// The recorder windows for keyboard and screen-reader users: every control is named in the
// interface's language, takes Tab and stands in its window's focus chain; the launcher, the area
// bar and the recording control bar answer real keys; the focus shows apart from a selection.
#include "base/settings_keys.h"
#include "project/localized_text.h"
#include "recording/audio_manager.h"
#include "recording/display_state.h"
#include "recording/permission_manager.h"
#include "recording/record_engine.h"
#include "shell/window_manager.h"
#include "support/accessibility_walk.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/recorder/area_control_bar.h"
#include "ui/recorder/area_selection_window.h"
#include "ui/recorder/bar_button.h"
#include "ui/recorder/camera_preview_panel.h"
#include "ui/recorder/launcher_panels.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/mic_record_button_view.h"
#include "ui/recorder/permission_window.h"
#include "ui/recorder/recording_control_bar.h"
#include "ui/recorder/recording_starter.h"
#include "ui/recorder/update_notification_window.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <X11/keysym.h>

#include <functional>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::expectKeyboardAndNames;
using test::InterfaceLanguage;

QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QPoint centreOf(QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

class RecorderKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_input.isOpen());
        WindowRegistry::setShared(&WindowManager::shared());
        // No launch-time update check: the main button starts recordings.
        SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    }
    void TearDown() override {
        for (const QString& id : WindowManager::shared().identifiers())
            WindowManager::shared().closeWindow(id);
        QCoreApplication::processEvents();
    }

    // Gives the window the keyboard and waits until its focus is settled: under a window manager
    // the focus may still be handed on for a moment after Qt reports the window active.
    bool giveKeyboard(QWidget& window) {
        window.activateWindow();
        if (!test::waitUntil([&] { return window.isActiveWindow(); }))
            return false;
        test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        return window.isActiveWindow();
    }

    // Presses Tab until `reached` holds for the focused widget, at most `limit` times.
    bool tabUntil(const std::function<bool(QWidget*)>& reached, int limit = 40) {
        for (int i = 0; i < limit; ++i) {
            m_input.key(XK_Tab);
            QCoreApplication::processEvents();
            if (reached(QApplication::focusWidget()))
                return true;
        }
        return false;
    }

    test::XTestInput m_input;
};

TEST_F(RecorderKeyboardTest, TheLauncherNamesEveryControlAndItsSymbolsByWhatTheyAre) {
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    expectKeyboardAndNames(launcher, QStringLiteral("the launcher"));

    InterfaceLanguage english("en");
    // The globe opens the web site: it is named for that, not by the address.
    EXPECT_EQ(accessibleName(launcher.webButton()), localizedText("open_website"));
    // The system audio's tile speaks of the system audio, whatever the microphone does.
    LauncherPanels* panels = launcher.panels();
    for (const bool recorded : {false, true}) {
        launcher.model().pickSystemAudio(recorded);
        QCoreApplication::processEvents();
        EXPECT_EQ(accessibleName(panels->systemAudioTile()),
                  localizedText(recorded ? "system_audio_status_on" : "system_audio_status_off"));
    }
    EXPECT_FALSE(accessibleName(panels->microphoneTile()).isEmpty());
    // The camera's symbol says whether a camera is recorded.
    EXPECT_EQ(accessibleName(panels->cameraTile()),
              localizedText(launcher.model().selectedCamera() ? "camera_status_on" : "camera_status_off"));
    // The mode cards and the area options are each a group of radio buttons, named by what they choose.
    using Mode = LauncherViewModel::RecordingMode;
    using Area = LauncherViewModel::ScreenSelectionMode;
    const std::pair<QList<QWidget*>, const char*> sets[] = {
        {{panels->modeCard(Mode::portraitAndScreen), panels->modeCard(Mode::screenOnly)}, "record_mode"},
        {{panels->areaOption(Area::fullScreen), panels->areaOption(Area::customArea)}, "recording_area"}};
    for (const char* language : {"en", "zh-Hans"}) {
        InterfaceLanguage shown(language);
        for (const auto& [options, key] : sets) {
            QAccessibleInterface* set = QAccessible::queryAccessibleInterface(options[0]->parentWidget());
            ASSERT_TRUE(set);
            EXPECT_EQ(set->role(), QAccessible::Grouping) << key;
            EXPECT_EQ(set->text(QAccessible::Name), localizedText(key)) << language;
            for (QWidget* option : options) {
                EXPECT_EQ(option->parentWidget(), options[0]->parentWidget());
                EXPECT_EQ(QAccessible::queryAccessibleInterface(option)->role(), QAccessible::RadioButton) << key;
            }
        }
    }
}

// Tab visits every control of the launcher in turn, each set of choices (the mode cards, the area
// options) at its chosen one only; the arrows choose a mode and move among the area options.
TEST_F(RecorderKeyboardTest, TabReachesEveryLauncherControlAndTheArrowsMoveWithinEachSet) {
    InterfaceLanguage english("en");
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    ASSERT_TRUE(giveKeyboard(launcher));

    using Mode = LauncherViewModel::RecordingMode;
    using Area = LauncherViewModel::ScreenSelectionMode;
    LauncherPanels* panels = launcher.panels();
    const QList<QAbstractButton*> choices{panels->modeCard(Mode::portraitAndScreen), panels->modeCard(Mode::screenOnly),
                                          panels->areaOption(Area::fullScreen), panels->areaOption(Area::customArea)};
    QList<QWidget*> unvisited;
    for (const auto& [control, name] : test::controlNames(&launcher))
        if (auto* choice = qobject_cast<QAbstractButton*>(control); !choices.contains(choice) || choice->isChecked())
            unvisited << control;
    ASSERT_FALSE(unvisited.isEmpty());
    QList<QWidget*> visited;
    const int controls = int(unvisited.size());
    for (int i = 0; i < controls + 2; ++i) {
        m_input.key(XK_Tab);
        QCoreApplication::processEvents();
        unvisited.removeAll(QApplication::focusWidget());
        visited << QApplication::focusWidget();
    }
    QStringList missed;
    for (QWidget* control : unvisited)
        missed << QString::fromLatin1(control->metaObject()->className()) + QStringLiteral(" ") + accessibleName(control);
    EXPECT_EQ(missed.join(QLatin1Char('\n')), QString());
    for (QAbstractButton* choice : choices)
        EXPECT_EQ(visited.contains(choice), choice->isChecked()) << choice->text().toStdString();

    // The camera card stands left of the screen card: Right and Left move the choice between them,
    // and the focus with it.
    const Mode chosen = launcher.model().recordingMode();
    ASSERT_TRUE(tabUntil([&](QWidget* focused) { return focused == panels->modeCard(chosen); }));
    for (const Mode mode : {Mode::portraitAndScreen, Mode::screenOnly, Mode::portraitAndScreen, Mode::screenOnly}) {
        if (launcher.model().recordingMode() == mode)
            continue;
        m_input.key(mode == Mode::screenOnly ? XK_Right : XK_Left);
        EXPECT_TRUE(test::waitUntil([&] { return launcher.model().recordingMode() == mode; }));
        EXPECT_TRUE(panels->modeCard(mode)->isChecked());
        EXPECT_FALSE(panels->modeCard(mode == Mode::screenOnly ? Mode::portraitAndScreen : Mode::screenOnly)->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), panels->modeCard(mode));
    }
    // Tab leaves the set: the other card is no stop.
    m_input.key(XK_Tab);
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == panels->displayMenuButton(); }))
        << accessibleName(QApplication::focusWidget()).toStdString();

    // Among the area options the arrows only move the focus, since choosing the custom area opens
    // the area selection over the launcher; Space chooses.
    launcher.model().selectScreenSelectionMode(Area::fullScreen);
    QCoreApplication::processEvents();
    ASSERT_TRUE(tabUntil([&](QWidget* focused) { return focused == panels->areaOption(Area::fullScreen); }));
    m_input.key(XK_Right);
    ASSERT_TRUE(test::waitUntil([&] { return panels->areaOption(Area::customArea)->hasFocus(); }));
    m_input.key(XK_Left);
    ASSERT_TRUE(test::waitUntil([&] { return panels->areaOption(Area::fullScreen)->hasFocus(); }));
    m_input.key(XK_Down);
    ASSERT_TRUE(test::waitUntil([&] { return panels->areaOption(Area::customArea)->hasFocus(); }));
    EXPECT_EQ(launcher.model().screenSelectionMode(), Area::fullScreen);
    EXPECT_TRUE(panels->areaOption(Area::fullScreen)->isChecked());
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::areaSelection));
    m_input.key(XK_space);
    EXPECT_TRUE(test::waitUntil([&] { return launcher.model().screenSelectionMode() == Area::customArea; }));
    EXPECT_TRUE(test::waitUntil([] { return WindowManager::shared().window(WindowRegistry::areaSelection) != nullptr; }));
    WindowManager::shared().setAboutToRecord(false);
}

// The ring of the focused option is of its own colour, apart from the border of a selected option
// and from the fill of one not selected.
TEST_F(RecorderKeyboardTest, TheFocusRingOfTheSelectedFullScreenOptionDiffersFromItsBorder) {
    const InterfaceLanguage english("en");
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    ASSERT_TRUE(giveKeyboard(launcher));
    using Area = LauncherViewModel::ScreenSelectionMode;
    AreaOptionButton* fullScreen = launcher.panels()->areaOption(Area::fullScreen);
    AreaOptionButton* customArea = launcher.panels()->areaOption(Area::customArea);
    launcher.model().selectScreenSelectionMode(Area::fullScreen);
    QCoreApplication::processEvents();
    ASSERT_TRUE(fullScreen->isChecked());

    // Pixels across the option's left edge, at half its height: the border's, the ring's, the fill's.
    struct Edge {
        QColor border, ring, inside;
    };
    const auto edgeOf = [](AreaOptionButton* option) {
        const QImage picture = option->grab().toImage();
        const double ratio = picture.devicePixelRatio();
        const int y = int(picture.height() / 2);
        const auto at = [&](double x) { return picture.pixelColor(int(x * ratio), y); };
        return Edge{at(0.5), at(3), at(8)};
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 && std::abs(a.blue() - b.blue()) <= 40;
    };
    const Edge unfocused = edgeOf(fullScreen);
    EXPECT_FALSE(near(unfocused.ring, NamedColor::focusRing())) << unfocused.ring.name().toStdString();

    ASSERT_TRUE(tabUntil([&](QWidget* focused) { return focused == fullScreen; }));
    test::saveScreenshot(launcher, QStringLiteral("launcher-focus-on-full-screen"));
    const Edge focused = edgeOf(fullScreen);
    EXPECT_TRUE(near(focused.border, AppColor::appAccent())) << focused.border.name().toStdString();
    EXPECT_TRUE(near(focused.ring, NamedColor::focusRing())) << focused.ring.name().toStdString();
    EXPECT_FALSE(near(focused.ring, focused.border)) << "the ring takes the border's colour";
    EXPECT_FALSE(near(focused.ring, focused.inside)) << "the ring takes the fill's colour";

    // The option not selected shows the same ring where it has no border (a click gives it the
    // focus; Tab passes it by).
    customArea->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return customArea->hasFocus(); }));
    ASSERT_FALSE(customArea->isChecked());
    const Edge other = edgeOf(customArea);
    EXPECT_TRUE(near(other.ring, NamedColor::focusRing())) << other.ring.name().toStdString();
    EXPECT_FALSE(near(other.ring, other.inside));
    // And the option that lost the focus shows none.
    EXPECT_FALSE(near(edgeOf(fullScreen).ring, NamedColor::focusRing()));
}

// The area selection opens with the keyboard in the selection itself, on every screen size, and keeps
// it once its bar has come: the bar takes it only from Tab or a click.
TEST_F(RecorderKeyboardTest, TheAreaSelectionStartsWithTheKeyboardInTheSelection) {
    AreaSelectionWindow* overlay = showAreaSelection(QGuiApplication::primaryScreen());
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    AreaControlBar* bar = overlay->controlBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(test::waitUntil([&] { return bar->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    const auto inSelection = [&] { return overlay->isActiveWindow() && !bar->isActiveWindow(); };
    EXPECT_TRUE(test::waitUntil(inSelection)) << "the keyboard is with "
                                              << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                                                               : "nothing");
    // Once a window manager has done what it does with the bar that came.
    QTest::qWait(500);
    EXPECT_TRUE(inSelection());
}

// Tab in the selection hands the keyboard to the area's bar; every choice of the bar is named and
// reached by Tab, and Space switches the system audio.
TEST_F(RecorderKeyboardTest, TabTakesTheKeyboardToTheAreaBarWhichNamesItsSymbolsAndFields) {
    AreaSelectionWindow* overlay = showAreaSelection(QGuiApplication::primaryScreen());
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    AreaControlBar* bar = overlay->controlBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(test::waitUntil([&] { return bar->isVisible(); }));
    expectKeyboardAndNames(*bar, QStringLiteral("the area bar"));

    ASSERT_TRUE(giveKeyboard(*overlay));
    m_input.key(XK_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return bar->isActiveWindow() && bar->isAncestorOf(QApplication::focusWidget()); }))
        << "Tab left the keyboard in the selection";

    InterfaceLanguage english("en");
    EXPECT_EQ(accessibleName(bar->widthField()), localizedText("width"));
    EXPECT_EQ(accessibleName(bar->heightField()), localizedText("height"));
    EXPECT_EQ(accessibleName(bar->closeButton()), localizedText("close"));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    QToolButton* systemAudio = bar->systemAudioButton();
    ASSERT_TRUE(tabUntil([&](QWidget* focused) { return focused == systemAudio; }));
    for (int press = 0; press < 2; ++press) {
        const bool before = AudioManager::shared().isSystemAudioEnabled();
        ASSERT_EQ(systemAudio->isChecked(), before);
        m_input.key(XK_space);
        EXPECT_TRUE(test::waitUntil([&] { return AudioManager::shared().isSystemAudioEnabled() != before; }));
        EXPECT_EQ(systemAudio->isChecked(), !before);
    }
    // Escape from the bar still closes the selection.
    m_input.key(XK_Escape);
    EXPECT_TRUE(test::waitUntil([] { return !WindowManager::shared().window(WindowRegistry::areaSelection); }));
}

// Once the user gives the recording control bar the keyboard, Tab moves among its buttons, Space
// and Return press the focused one, and Escape takes the focus off them without touching the
// recording.
TEST_F(RecorderKeyboardTest, TheRecordingControlBarOnceActiveTakesTabSpaceReturnAndEscape) {
    auto* bar = qobject_cast<RecordingControlBar*>(showRecordingControlBar(QStringLiteral("00:00:00"), std::nullopt));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    expectKeyboardAndNames(*bar, QStringLiteral("the recording control bar"));
    InterfaceLanguage english("en");

    // Made active as a user does: a click on the bar's background, between its buttons.
    QWidget* between = bar->findChild<QLabel*>();
    ASSERT_TRUE(between);
    m_input.click(centreOf(between));
    ASSERT_TRUE(test::waitUntil([&] { return bar->isActiveWindow(); })) << "the click did not activate the bar";
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));

    const QList<BarButton*> buttons{bar->stopButton(), bar->pauseButton(), bar->deleteButton()};
    // Tab goes round the three buttons, in their order from the top.
    if (!buttons.contains(QApplication::focusWidget()))
        m_input.key(XK_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return buttons.contains(QApplication::focusWidget()); }));
    int at = int(buttons.indexOf(static_cast<BarButton*>(QApplication::focusWidget())));
    for (int step = 0; step < 4; ++step) {
        m_input.key(XK_Tab);
        at = (at + 1) % 3;
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == buttons[at]; }))
            << "Tab did not move to " << buttons[at]->text().toStdString();
    }

    // Space and Return press the focused button (pause toggles nothing while nothing records).
    BarButton* pause = bar->pauseButton();
    ASSERT_TRUE(tabUntil([&](QWidget* focused) { return focused == pause; }, 3));
    QSignalSpy pressed(pause, &QAbstractButton::clicked);
    m_input.key(XK_space);
    EXPECT_TRUE(test::waitUntil([&] { return pressed.count() == 1; })) << "Space did not press";
    // The pause answers at once: its button keeps the focus for the next press.
    EXPECT_EQ(QApplication::focusWidget(), pause);
    test::saveScreenshot(*bar, QStringLiteral("recording-control-bar-focus-on-pause"));
    m_input.key(XK_Return);
    EXPECT_TRUE(test::waitUntil([&] { return pressed.count() == 2; })) << "Return did not press";
    m_input.key(XK_KP_Enter);
    EXPECT_TRUE(test::waitUntil([&] { return pressed.count() == 3; })) << "Enter did not press";

    // Escape leaves the buttons; the bar and the engine stay as they were, and Tab comes back.
    m_input.key(XK_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !buttons.contains(QApplication::focusWidget()); })) << "Escape was ignored";
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(RecordEngine::shared().state(), RecordEngine::State::idle);
    m_input.key(XK_space);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(pressed.count(), 3) << "Space pressed a button after Escape";
    m_input.key(XK_Tab);
    EXPECT_TRUE(test::waitUntil([&] { return buttons.contains(QApplication::focusWidget()); }));
}

// Whether the control looks otherwise with the keyboard's focus than without: the focus shows.
bool showsItsFocus(QWidget* control, QWidget* elsewhere) {
    control->setFocus();
    QCoreApplication::processEvents();
    const QImage focused = control->grab().toImage();
    elsewhere->setFocus();
    QCoreApplication::processEvents();
    const QImage unfocused = control->grab().toImage();
    control->setFocus();
    return focused != unfocused;
}

// A window that takes the keyboard starts on its main action, and shows the focus there before any
// Tab: the launcher on its main button, the area bar (given the keyboard by Tab in the selection)
// on its start.
TEST_F(RecorderKeyboardTest, TheKeyboardStartsVisiblyOnTheWindowsMainAction) {
    InterfaceLanguage english("en");
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    ASSERT_TRUE(giveKeyboard(launcher));
    EXPECT_EQ(QApplication::focusWidget(), launcher.mainButton());
    EXPECT_TRUE(showsItsFocus(launcher.mainButton(), launcher.webButton()));
    test::saveScreenshot(launcher, QStringLiteral("launcher-first-focus"));
    launcher.hide();

    AreaSelectionWindow* overlay = showAreaSelection(QGuiApplication::primaryScreen());
    ASSERT_TRUE(overlay && QTest::qWaitForWindowExposed(overlay));
    AreaControlBar* bar = overlay->controlBar();
    ASSERT_TRUE(bar && test::waitUntil([&] { return bar->isVisible(); }));
    ASSERT_TRUE(giveKeyboard(*overlay));
    m_input.key(XK_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return bar->isActiveWindow(); }));
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == bar->recordButton(); }))
        << (QApplication::focusWidget() ? accessibleName(QApplication::focusWidget()).toStdString() : "nothing");
    // The style draws the focus only in a window where it was told the keyboard moves.
    EXPECT_TRUE(showsItsFocus(bar->recordButton(), bar->closeButton()));
    EXPECT_TRUE(showsItsFocus(bar->cameraButton(), bar->recordButton()));
}

// The launcher opens with the keyboard on its start, also as at start-up, when the displays are
// listed only after it shows and the start waits for them: meanwhile on its first choice, never on
// the header's link to the web site, which Return would open.
TEST_F(RecorderKeyboardTest, TheLauncherOpensWithTheKeyboardOnItsStart) {
    InterfaceLanguage english("en");
    WindowManager::shared().setLauncherMaker(makeLauncherWindow);
    DisplayState::shared().setSelectedDisplay(std::nullopt);
    WindowManager::shared().showMainWindow();
    auto* launcher = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
    ASSERT_TRUE(launcher);
    const auto focusName = [&] {
        QWidget* focused = launcher->focusWidget();
        return focused ? QString::fromLatin1(focused->metaObject()->className()) + QStringLiteral(" ") +
                             accessibleName(focused)
                       : QStringLiteral("nothing");
    };
    if (!launcher->mainButton()->isEnabled()) {
        EXPECT_EQ(launcher->focusWidget(), launcher->panels()->modeCard(launcher->model().recordingMode()))
            << focusName().toStdString();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher));
    ASSERT_TRUE(giveKeyboard(*launcher));
    EXPECT_TRUE(test::waitUntil([&] {
        return launcher->mainButton()->isEnabled() && QApplication::focusWidget() == launcher->mainButton();
    })) << focusName().toStdString();

    // Heard here, not starting a recording.
    QObject::disconnect(launcher->mainButton(), &QAbstractButton::clicked, nullptr, nullptr);
    QSignalSpy started(launcher->mainButton(), &QAbstractButton::clicked);
    QObject::disconnect(launcher->webButton(), &QAbstractButton::clicked, nullptr, nullptr);
    QSignalSpy website(launcher->webButton(), &QAbstractButton::clicked);
    m_input.key(XK_Return);
    EXPECT_TRUE(test::waitUntil([&] { return started.count() == 1; }));
    EXPECT_EQ(website.count(), 0);
}

// Every recorder window is named, in the interface's language, as the recording control bar is:
// a screen reader tells which window it is in.
TEST_F(RecorderKeyboardTest, TheRecorderWindowsAreNamedInTheInterfacesLanguage) {
    AreaSelectionWindow* overlay = showAreaSelection(QGuiApplication::primaryScreen());
    ASSERT_TRUE(overlay && QTest::qWaitForWindowExposed(overlay));
    AreaControlBar* areaBar = overlay->controlBar();
    ASSERT_TRUE(areaBar && test::waitUntil([&] { return areaBar->isVisible(); }));
    auto* controlBar = qobject_cast<RecordingControlBar*>(showRecordingControlBar(QStringLiteral("00:00:00"), std::nullopt));
    ASSERT_TRUE(controlBar);
    CameraPreviewPanel preview;
    UpdateNotificationWindow update;
    update.showUpToDate();

    const std::pair<QWidget*, const char*> windows[] = {{overlay, "area_selection_window"},
                                                        {areaBar, "area_control_bar"},
                                                        {controlBar, "recording_control"},
                                                        {&preview, "camera_preview"},
                                                        {&update, "already_up_to_date"}};
    for (const char* language : {"en", "zh-Hans", "zh-Hant"}) {
        InterfaceLanguage shown(language);
        for (const auto& [window, key] : windows) {
            const QString name = accessibleName(window);
            EXPECT_FALSE(name.isEmpty()) << language << " " << key;
            EXPECT_EQ(name, localizedText(key)) << language;
        }
    }
}

// Return and keypad Enter press the focused button of the launcher and the area bar as Space does.
TEST_F(RecorderKeyboardTest, ReturnAndEnterPressTheFocusedButton) {
    InterfaceLanguage english("en");
    for (const unsigned long key : {XK_Return, XK_KP_Enter}) {
        SCOPED_TRACE(key == XK_Return ? "Return" : "Enter");
        LauncherWindow* launcher = new LauncherWindow;
        launcher->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher));
        ASSERT_TRUE(giveKeyboard(*launcher));
        // Heard here, not starting a recording.
        QObject::disconnect(launcher->mainButton(), &QAbstractButton::clicked, nullptr, nullptr);
        QSignalSpy started(launcher->mainButton(), &QAbstractButton::clicked);
        ASSERT_TRUE(tabUntil([&](QWidget* focused) { return focused == launcher->mainButton(); }));
        m_input.key(key);
        EXPECT_TRUE(test::waitUntil([&] { return started.count() == 1; })) << "the launcher's start";
        launcher->close();

        AreaSelectionWindow* overlay = showAreaSelection(QGuiApplication::primaryScreen());
        ASSERT_TRUE(overlay && QTest::qWaitForWindowExposed(overlay));
        QPointer<AreaControlBar> bar = overlay->controlBar();
        ASSERT_TRUE(bar && test::waitUntil([&] { return bar->isVisible(); }));
        ASSERT_TRUE(giveKeyboard(*overlay));
        m_input.key(XK_Tab);
        ASSERT_TRUE(test::waitUntil([&] { return bar->isActiveWindow(); }));
        QPushButton* record = bar->recordButton();
        QObject::disconnect(record, &QAbstractButton::clicked, nullptr, nullptr);
        QSignalSpy recorded(record, &QAbstractButton::clicked);
        ASSERT_TRUE(tabUntil([&](QWidget* focused) { return focused == record; }));
        m_input.key(key);
        EXPECT_TRUE(test::waitUntil([&] { return recorded.count() == 1; })) << "the area bar's start";
        // The close button closes the selection.
        ASSERT_TRUE(tabUntil([&](QWidget* focused) { return focused == bar->closeButton(); }));
        m_input.key(key);
        EXPECT_TRUE(test::waitUntil([] { return !WindowManager::shared().window(WindowRegistry::areaSelection); }))
            << "the area bar's close";
        for (const QString& id : WindowManager::shared().identifiers())
            WindowManager::shared().closeWindow(id);
    }
}

// The permission window in each of its states, and the update window in each of its steps.
TEST_F(RecorderKeyboardTest, ThePermissionAndUpdateWindowsNameEveryButton) {
    for (const bool screen : {false, true}) {
        for (const bool input : {false, true}) {
            PermissionManager permissions([=] {
                return X11Capabilities{.connected = true, .getImage = screen, .xinput2 = input, .xtest = input};
            });
            PermissionWindow window(permissions);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            expectKeyboardAndNames(window, QStringLiteral("the permission window, screen %1, input %2").arg(screen).arg(input));
        }
    }

    const std::pair<const char*, std::function<void(UpdateNotificationWindow&)>> steps[] = {
        {"checking", [](UpdateNotificationWindow& w) { w.showChecking([] {}); }},
        {"available", [](UpdateNotificationWindow& w) { w.showUpdateAvailable(false, [](UpdateChoice, int) {}); }},
        {"installer", [](UpdateNotificationWindow& w) { w.showUpdateAvailable(true, [](UpdateChoice, int) {}); }},
        {"downloading", [](UpdateNotificationWindow& w) { w.showDownloadProgress(42); }},
        {"ready", [](UpdateNotificationWindow& w) { w.showReadyToInstall([] {}); }},
        {"up to date", [](UpdateNotificationWindow& w) { w.showUpToDate(); }},
        {"failed", [](UpdateNotificationWindow& w) { w.showError(Error{QStringLiteral("Update"), 1, QStringLiteral("offline")}, [] {}); }},
        {"not set up", [](UpdateNotificationWindow& w) { w.showNotSetUp(); }},
    };
    for (const auto& [name, show] : steps) {
        UpdateNotificationWindow window;
        show(window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        expectKeyboardAndNames(window, QStringLiteral("the update window, ") + QString::fromLatin1(name), {QStringLiteral("offline")});
    }
}

} // namespace
} // namespace qv

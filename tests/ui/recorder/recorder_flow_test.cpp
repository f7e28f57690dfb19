// The recorder windows driven as a user drives them: real windows on the test's X display, real
// pointer input (XTest), the real recording engine, sound server and window registry.
#include "base/settings_keys.h"
#include "platform/audio/pulse_audio_source.h"
#include "platform/x11/x11_compositing.h"
#include "project/file_path_manager.h"
#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "project/video_config.h"
#include "recording/audio_manager.h"
#include "recording/capture_configuration.h"
#include "recording/camera_manager.h"
#include "recording/camera_recorder.h"
#include "recording/microphone_recorder.h"
#include "recording/display_state.h"
#include "recording/record_engine.h"
#include "recording/recording_pause_state.h"
#include "shell/update_controller.h"
#include "shell/window_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/recorder/area_control_bar.h"
#include "ui/recorder/area_selection_window.h"
#include "ui/recorder/bar_button.h"
#include "ui/recorder/camera_preview_panel.h"
#include "ui/recorder/launcher_panels.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/mic_record_button_view.h"
#include "ui/recorder/recording_alerts.h"
#include "ui/recorder/recording_control_bar.h"
#include "ui/recorder/recording_starter.h"
#include "ui/settings/recording_settings_page.h"
#include "ui/settings/settings_window.h"
#include "recording/support/media_analysis.h"
#include "recording/synthetic_camera_source.h"
#include "extra_monitor.h"
#include "recorder_windows.h"
#include "support/x11_stacking.h"
#include "support/xtest_input.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QLinearGradient>
#include <QPainter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

namespace qv {
namespace {

// Asks the test's sound server; its answer, or empty when it refused.
QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()).trimmed()
                                                                      : QString();
}

// Where the X server has the widget once its window has settled: on a busy machine a window
// manager may still be placing the window when Qt already reports where it asked to be.
QPoint centreOf(QWidget* widget) {
    const std::optional<QPoint> settled = test::settledCentreOf(*widget);
    return settled ? *settled : widget->mapToGlobal(widget->rect().center());
}

template <class Condition>
bool waitFor(Condition condition, int milliseconds = test::milliseconds(test::busyMachineTimeout)) {
    return QTest::qWaitFor(condition, milliseconds);
}

QStringList projectFolders() {
    return QDir(FilePathManager::shared().recordingRootDirectory() + QStringLiteral("/projects"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The workspace the window manager is asked to show the window on (_NET_WM_DESKTOP).
std::optional<quint32> workspaceOf(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const char name[] = "_NET_WM_DESKTOP";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return std::nullopt;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window->winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    free(atom);
    std::optional<quint32> desktop;
    if (property && xcb_get_property_value_length(property) == 4)
        desktop = *static_cast<const quint32*>(xcb_get_property_value(property));
    free(property);
    return desktop;
}

class RecorderFlowTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (scripts/test-env)";
        if (GetParam()) {
            m_compositor.start(QStringLiteral("xcompmgr"), {});
            ASSERT_TRUE(m_compositor.waitForStarted());
            ASSERT_TRUE(waitFor([] { return isCompositingManagerRunning(); }));
        } else {
            ASSERT_FALSE(isCompositingManagerRunning());
        }
        test::installRecorderWindows(m_openedProjects);
        RecordingAlerts::install();
        static LocalizationTables english;
        QCoreApplication::installTranslator(&english);
        SettingsKeys::storageWarningThreshold.write(0.0);
        UserDefaults::removeValue(QStringLiteral("savedArea"));
        SettingsKeys::resolution.write(Resolution::Original);
        ASSERT_TRUE(m_input.isOpen());
    }

    void TearDown() override {
        test::closeRegisteredWindows();
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            m_compositor.waitForFinished(3000);
        }
    }

    // Clicks the launcher's custom area; the selection once it is up, none if it does not come.
    AreaSelectionWindow* chooseCustomArea(LauncherWindow& launcher) {
        m_input.click(centreOf(launcher.panels()->areaOption(LauncherViewModel::ScreenSelectionMode::customArea)));
        waitFor([] { return WindowManager::shared().window(WindowRegistry::areaSelection) != nullptr; });
        return qobject_cast<AreaSelectionWindow*>(WindowManager::shared().window(WindowRegistry::areaSelection));
    }

    // Gives the window the keyboard and presses Escape there. Under a window manager the focus may
    // still be handed on for a moment after Qt reports the window active (a control bar of ours
    // has just come), and a key sent then is lost.
    void escapeIn(QWidget& window) {
        const auto hasKeyboard = [&] {
            return window.isActiveWindow() && (!window.focusWidget() || window.focusWidget()->hasFocus());
        };
        window.activateWindow();
        ASSERT_TRUE(waitFor(hasKeyboard));
        QTest::qWait(300);
        ASSERT_TRUE(waitFor(hasKeyboard));
        m_input.key(XK_Escape);
    }

    // The launcher's controls that would act on a running recording.
    static QList<QWidget*> choicesOf(LauncherWindow& launcher) {
        using Mode = LauncherViewModel::RecordingMode;
        using Area = LauncherViewModel::ScreenSelectionMode;
        LauncherPanels* panels = launcher.panels();
        return {panels->modeCard(Mode::portraitAndScreen), panels->modeCard(Mode::screenOnly), panels->displayMenuButton(),
                panels->areaOption(Area::fullScreen),      panels->areaOption(Area::customArea), panels->cameraMenu(),
                panels->microphoneMenu(),                  panels->systemAudioMenu()};
    }

    void pauseOrResume(RecordingControlBar& bar, bool paused) {
        m_input.click(centreOf(bar.pauseButton()));
        EXPECT_TRUE(waitFor([&] { return RecordingPauseState::shared().isPaused() == paused; }));
    }

    // Starts from the launcher with too little free space; the storage warning once it is shown.
    QMessageBox* startIntoTheStorageWarning() {
        SettingsKeys::storageWarningThreshold.write(1.0e9);
        const auto lowerAgain = qScopeGuard([] { SettingsKeys::storageWarningThreshold.write(0.0); });
        LauncherWindow* launcher = test::openLauncher();
        if (!launcher)
            return nullptr;
        m_input.click(centreOf(launcher->mainButton()));
        return shownAlert();
    }

    // The alert once one is shown.
    // The manager's Alt+drag does not carry the selection to the other display: it stays over its
    // own, which keeps showing what it showed; moved there anyway, it comes back.
    void staysOnItsDisplay(AreaSelectionWindow& overlay, QScreen& own, QScreen& other) {
        const QPoint grip = own.geometry().topLeft() + QPoint(20, 20);
        m_input.dragHoldingKeys({XK_Alt_L}, grip, other.geometry().topLeft() + QPoint(200, 20));
        // What the manager would do with the drag is done within a moment.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
        EXPECT_EQ(test::onDisplay(overlay), own.geometry()) << "the manager moved the selection";
        EXPECT_EQ(overlay.windowHandle()->screen(), &own);
        xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const uint32_t elsewhere[] = {uint32_t(other.geometry().x()), uint32_t(other.geometry().y())};
        xcb_configure_window(connection, test::nativeWindowOf(overlay), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, elsewhere);
        xcb_flush(connection);
        EXPECT_TRUE(waitFor([&] { return test::onDisplay(overlay) == own.geometry(); }))
            << "moved to " << test::onDisplay(overlay).x() << "," << test::onDisplay(overlay).y();
    }

    static QMessageBox* shownAlert() {
        QMessageBox* alert = nullptr;
        waitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    alert = box;
            return alert != nullptr;
        });
        return alert && QTest::qWaitForWindowExposed(alert) ? alert : nullptr;
    }

    // Pause, resume and stop through the control bar's buttons; returns the opened project.
    QString pauseResumeAndStop() {
        RecordingControlBar* bar = test::recordingControlBar();
        EXPECT_TRUE(bar);
        if (!bar)
            return {};
        EXPECT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
        QTest::qWait(700);
        m_input.click(centreOf(bar->pauseButton()));
        EXPECT_TRUE(waitFor([] { return RecordingPauseState::shared().isPaused(); }));
        EXPECT_EQ(bar->pauseButton()->symbolName(), "play.circle.fill");
        // The time stands still during the pause and counts on after it.
        QTest::qWait(1100);
        const QString paused = bar->timeText();
        EXPECT_EQ(RecordingControlBar::timePieces(paused).size(), 3);
        QTest::qWait(1100);
        EXPECT_EQ(bar->timeText(), paused);
        m_input.click(centreOf(bar->pauseButton()));
        EXPECT_TRUE(waitFor([] { return !RecordingPauseState::shared().isPaused(); }));
        EXPECT_TRUE(waitFor([&] { return bar->timeText() != paused; }));
        m_openedProjects.clear();
        m_input.click(centreOf(bar->stopButton()));
        EXPECT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }));
        EXPECT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::recordingControlBar); }));
        return m_openedProjects.value(0);
    }

    QProcess m_compositor;
    test::XTestInput m_input;
    QStringList m_openedProjects;
};

TEST_P(RecorderFlowTest, FullDisplayRecordingFromTheLauncherPausesResumesAndStopsIntoAProject) {
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    const QString display = DisplayState::shared().selectedDisplay()->id;
    test::saveScreenshot(*launcher, GetParam() ? "launcher" : "launcher_no_compositor");
    EXPECT_EQ(launcher->mainButton()->content().textKey, "start_recording");

    m_input.click(centreOf(launcher->mainButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::mainWindow));
    EXPECT_TRUE(WindowManager::shared().isAboutToRecord());
    RecordingControlBar* bar = test::recordingControlBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->screen()->name(), display);
    EXPECT_EQ(bar->frameGeometry().left(), bar->screen()->availableGeometry().left());
    test::saveScreenshot(*bar, "recording_control_bar_recording");
    // Opening the launcher during the recording leaves the bar, the only way to stop it by mouse,
    // and its button says a recording runs instead of offering a start that would do nothing.
    WindowManager::shared().showMainWindow();
    auto* during = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
    ASSERT_TRUE(during && QTest::qWaitForWindowExposed(during));
    EXPECT_EQ(test::recordingControlBar(), bar);
    EXPECT_EQ(during->mainButton()->content().textKey, "recording_in_progress");
    EXPECT_FALSE(during->mainButton()->isEnabled());
    // Nor does it offer a choice that would act on the running recording; the resolution is the
    // next recording's.
    EXPECT_FALSE(during->model().choicesEnabled());
    for (QWidget* control : choicesOf(*during))
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_TRUE(during->panels()->resolutionMenu()->isEnabled());
    // Opened from the tray, it has no start: the keyboard starts on the choice still open.
    test::expectKeyboardOnMainAction(*during);
    m_input.click(centreOf(during->mainButton()));
    QTest::qWait(300);
    EXPECT_EQ(during->model().recordingState(), RecordingUIState::idle);
    EXPECT_EQ(WindowManager::shared().window(WindowRegistry::mainWindow), during);
    WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
    // An update that downloads meanwhile stays out of sight, and out of the recording, until the
    // recording is over.
    CustomUserDriver& updates = UpdateController::shared().userDriver();
    updates.showDownloadInitiated();
    EXPECT_EQ(updates.notificationWindow(), nullptr);

    const QString project = pauseResumeAndStop();
    ASSERT_FALSE(project.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(project).filePath("recorded_output.mp4"))) << project.toStdString();
    EXPECT_TRUE(waitFor([] { return !WindowManager::shared().isAboutToRecord(); }));
    EXPECT_TRUE(waitFor([&] { return updates.notificationWindow() && updates.notificationWindow()->isVisible(); }));
    updates.dropWindow();
}

TEST_P(RecorderFlowTest, CancelFromTheControlBarLeavesNothingAndBringsTheLauncherBack) {
    const QStringList before = projectFolders();
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    m_input.click(centreOf(launcher->mainButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    RecordingControlBar* bar = test::recordingControlBar();
    ASSERT_TRUE(bar);
    m_input.click(centreOf(bar->deleteButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
    EXPECT_TRUE(waitFor([&] { return projectFolders() == before; }));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::recordingControlBar));
    EXPECT_FALSE(WindowManager::shared().isAboutToRecord());
    auto* again = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->model().recordingState(), RecordingUIState::idle);
    test::expectKeyboardOnMainAction(*again);
}

// A desktop under the recorder windows: a picture to dim, then one colour to find in the video.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QScreen* screen) : QWidget(nullptr, Qt::FramelessWindowHint) {
        setScreen(screen);
        setGeometry(screen->geometry());
        test::keepInRecordings(*this);
    }
    std::optional<QColor> solid;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (solid) {
            painter.fillRect(rect(), *solid);
            return;
        }
        QLinearGradient sky(0, 0, width(), height());
        sky.setColorAt(0, QColor(0x1E, 0x3A, 0x8A));
        sky.setColorAt(1, QColor(0x0E, 0x74, 0x90));
        painter.fillRect(rect(), sky);
        painter.setBrush(QColor(0xF5, 0xF5, 0xF4));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRect(60, 90, 520, 360), 10, 10);
        painter.setBrush(QColor(0xFB, 0xBF, 0x24));
        painter.drawEllipse(QRect(900, 420, 220, 220));
    }
};

TEST_P(RecorderFlowTest, AreaRecordingFromTheLauncherRecordsTheDrawnAreaOfItsOwnDisplay) {
    Backdrop backdrop(QGuiApplication::primaryScreen());
    ASSERT_TRUE(test::showAsDesktop(backdrop));
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    auto* overlay = chooseCustomArea(*launcher);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->isTranslucent(), GetParam());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    EXPECT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::mainWindow); }));
    EXPECT_TRUE(WindowManager::shared().isAboutToRecord());

    // Draw a new rectangle from (100, 150) to (420, 390) of the screen (Qt's y-down).
    const QRect screen = overlay->displayScreen()->geometry();
    m_input.drag(screen.topLeft() + QPoint(100, 150), screen.topLeft() + QPoint(420, 390));
    ASSERT_TRUE(overlay->selection());
    const QRectF expected = AreaGeometry::fromTopLeft(QRectF(100, 150, 320, 240), screen.height());
    EXPECT_EQ(*overlay->selection(), expected);
    AreaControlBar* areaBar = overlay->controlBar();
    ASSERT_TRUE(areaBar);
    EXPECT_EQ(areaBar->widthField()->text(), "320");
    EXPECT_EQ(areaBar->heightField()->text(), "240");
    EXPECT_TRUE(screen.contains(areaBar->frameGeometry()));
    // The bar itself (inside the room for its shadow, which only a compositor gives) stands 10
    // points under the selection, 10 points in from the display's left edge.
    const int shadow = areaBar->shadowMargin();
    EXPECT_EQ(shadow > 0, GetParam());
    EXPECT_EQ(areaBar->geometry().topLeft() + QPoint(shadow, shadow), screen.topLeft() + QPoint(10, 400));
    EXPECT_EQ(AreaSelectionWindow::savedArea(overlay->displayScreen()->name()), expected);
    QTest::qWait(300);
    // What the user sees: the display with the selection and its bar over it.
    QLabel seen;
    seen.setPixmap(overlay->displayScreen()->grabWindow(0));
    seen.resize(seen.pixmap().size());
    test::saveScreenshot(seen, GetParam() ? "area_selection" : "area_selection_no_compositor");
    test::saveScreenshot(*areaBar, "area_control_bar");
    // The bar stands above the selection, which fills the display (a window manager lifts such a
    // window above the others), and is seen where it stands.
    EXPECT_TRUE(test::standsAbove(*areaBar, *overlay));
    EXPECT_TRUE(waitFor([&] { return test::shownDifference(*areaBar, shadow + 6) < 8; }))
        << "the bar is covered: " << test::shownDifference(*areaBar, shadow + 6);

    m_input.click(centreOf(areaBar->recordButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    EXPECT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::areaSelectorPanel); }));
    EXPECT_TRUE(overlay->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    // The capture sees the live display in the area, never the selection's own picture of it.
    const QRect area = AreaGeometry::toTopLeft(expected, screen.height()).toRect();
    EXPECT_FALSE(overlay->mask().contains(area.center()));
    EXPECT_FALSE(overlay->mask().intersects(area));
    EXPECT_TRUE(overlay->mask().contains(area.topLeft() - QPoint(5, 5)));
    ASSERT_TRUE(RecordEngine::shared().currentRecordingConfig());
    EXPECT_EQ(RecordEngine::shared().currentRecordingConfig()->streamType, StreamType::Area);
    EXPECT_EQ(RecordEngine::shared().currentRecordingConfig()->area, expected);
    RecordingControlBar* recordingBar = test::recordingControlBar();
    ASSERT_TRUE(recordingBar);
    EXPECT_EQ(recordingBar->screen(), overlay->displayScreen());
    // So does the recording's control bar.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(recordingBar));
    EXPECT_TRUE(test::standsAbove(*recordingBar, *overlay));
    EXPECT_TRUE(waitFor([&] { return test::shownDifference(*recordingBar, 12) < 8; }))
        << "the control bar is covered: " << test::shownDifference(*recordingBar, 12);

    // What happens in the area during the recording is what the video shows.
    const QColor green(0, 200, 0);
    backdrop.solid = green;
    backdrop.update();
    const QString project = pauseResumeAndStop();
    ASSERT_FALSE(project.isEmpty());
    EXPECT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::areaSelection); }));
    EXPECT_TRUE(test::firstFrameWithColour(QDir(project).filePath("recorded_output.mp4"), green, 0.9).has_value());
}

// An area smaller than the recording takes, typed into the bar or drawn, is taken at the least
// size the encoders take, and the recorded picture has that size.
TEST_P(RecorderFlowTest, ATinyAreaIsRecordedAtTheLeastSizeTheEncodersTake) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0) << "a point is a pixel here";
    const QString least = QString::number(minimumRecordedEdge);
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "drawn");
        LauncherWindow* launcher = test::openLauncher();
        ASSERT_TRUE(launcher);
        auto* overlay = chooseCustomArea(*launcher);
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
        AreaControlBar* bar = overlay->controlBar();
        ASSERT_TRUE(bar);
        ASSERT_TRUE(waitFor([&] { return bar->isVisible(); }));
        if (typed) {
            for (QLineEdit* field : {bar->widthField(), bar->heightField()}) {
                m_input.click(centreOf(field));
                ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
                m_input.pressKeys({XK_Control_L, XK_a});
                m_input.key(XK_3);
                m_input.key(XK_Return);
                ASSERT_TRUE(waitFor([&] { return field->text() == least; })) << field->text().toStdString();
            }
        } else {
            const QPoint from = overlay->displayScreen()->geometry().topLeft() + QPoint(200, 200);
            m_input.drag(from, from + QPoint(3, 3), 3);
        }
        ASSERT_TRUE(waitFor([&] { return overlay->selection() && overlay->selection()->size() == QSizeF(16, 16); }));
        EXPECT_EQ(bar->widthField()->text(), least);
        EXPECT_EQ(bar->heightField()->text(), least);

        m_input.click(centreOf(bar->recordButton()));
        ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
        RecordingControlBar* recordingBar = test::recordingControlBar();
        ASSERT_TRUE(recordingBar);
        ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
        QTest::qWait(500);
        m_openedProjects.clear();
        m_input.click(centreOf(recordingBar->stopButton()));
        ASSERT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }));
        const auto frames = test::decodedFrames(QDir(m_openedProjects.value(0)).filePath("recorded_output.mp4"));
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front().second.size(), QSize(minimumRecordedEdge, minimumRecordedEdge));
        ASSERT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::areaSelection); }));
    }
}

TEST_P(RecorderFlowTest, EscapeInTheAreaSelectionBringsTheLauncherBackIdle) {
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    auto* overlay = chooseCustomArea(*launcher);
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    ASSERT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::mainWindow); }));
    ASSERT_NO_FATAL_FAILURE(escapeIn(*overlay));
    ASSERT_TRUE(waitFor([] { return WindowManager::shared().window(WindowRegistry::mainWindow) != nullptr; }));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::areaSelection));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::areaSelectorPanel));
    EXPECT_FALSE(WindowManager::shared().isAboutToRecord());
}

// On a screen too short for it the launcher scrolls; it opens with its focused control in sight,
// where the user sees what a key acts on.
TEST_P(RecorderFlowTest, TheLauncherOpensWithItsFocusedControlInSight) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    auto* scroll = launcher->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QWidget* viewport = scroll->viewport();
    const auto inSight = [&] {
        QWidget* focused = launcher->focusWidget();
        return focused && scroll->widget()->isAncestorOf(focused) &&
               viewport->rect().contains(QRect(focused->mapTo(viewport, QPoint(0, 0)), focused->size()));
    };
    EXPECT_TRUE(waitFor(inSight)) << "the launcher is " << launcher->height() << " high, the focused control at "
                                  << (launcher->focusWidget() ? launcher->focusWidget()->mapTo(launcher, QPoint(0, 0)).y() : -1);
    QTest::qWait(300);
    EXPECT_TRUE(inSight());
}

// A launcher opened during a recording of an area with the camera, the microphone and the system
// sound (from the tray, as the user opens it) shows the recording and changes nothing of it: not
// its devices, its outline, its camera preview, its control bar or the stored choices, whatever
// the user clicks or presses there; its microphone tile shows the recording without a silence
// warning.
TEST_P(RecorderFlowTest, ALauncherOpenedDuringACameraAreaRecordingChangesNothingOfIt) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    const QString microphoneId = QStringLiteral("quorvex_launcher_mic");
    const QString module =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"), QStringLiteral("source_name=") + microphoneId});
    ASSERT_FALSE(module.isEmpty()) << "the test's sound server took no microphone";
    AudioManager& audio = AudioManager::shared();
    const auto cleanUp = qScopeGuard([&] {
        RecordEngine::shared().setOptionalSources({});
        WindowManager::shared().setCameraSourceMaker({});
        CameraManager::shared().selectCamera(std::nullopt);
        audio.selectMicrophone(std::nullopt);
        audio.setSystemAudioEnabled(false);
        SettingsKeys::resolution.write(Resolution::Original);
        pactl({QStringLiteral("unload-module"), module});
    });
    audio.selectMicrophone(AudioDevice{microphoneId, QStringLiteral("Launcher Mic")});
    audio.setSystemAudioEnabled(true);
    // The camera is synthetic for the recording; its preview shows no picture (dark grey).
    OptionalSources sources;
    sources.camera = [] {
        return std::make_shared<CameraRecorder>([](const CaptureDevice&) {
            return std::make_unique<test::SyntheticCameraSource>(CameraFormat{320, 240, 30, CameraPixelFormat::yuyv});
        });
    };
    auto microphone = std::make_shared<MicrophoneRecorder>([] { return std::make_unique<PulseAudioSource>(); });
    sources.microphone = [microphone]() -> std::shared_ptr<MicrophoneRecording> { return microphone; };
    RecordEngine::shared().setOptionalSources(std::move(sources));
    WindowManager::shared().setCameraSourceMaker([](const CameraDevice&) { return nullptr; });
    CameraManager::shared().selectCamera(CameraDevice{QStringLiteral("test-camera"), QStringLiteral("Test Camera"), {}});

    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    ASSERT_TRUE(waitFor([] { return WindowManager::shared().isWindowVisible(WindowRegistry::cameraPreview); }));
    auto* overlay = chooseCustomArea(*launcher);
    ASSERT_TRUE(overlay && overlay->controlBar());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    ASSERT_TRUE(waitFor([&] { return overlay->controlBar()->isVisible(); }));
    m_input.click(centreOf(overlay->controlBar()->recordButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    ASSERT_TRUE(RecordEngine::shared().currentRecordingConfig());
    const RecordingConfig config = *RecordEngine::shared().currentRecordingConfig();
    ASSERT_TRUE(config.camera && config.microphone && config.recordSystemAudio && config.area);

    const QPointer<QWidget> preview = WindowManager::shared().window(WindowRegistry::cameraPreview);
    const QPointer<RecordingControlBar> bar = test::recordingControlBar();
    const QPointer<AreaSelectionWindow> outline = overlay;
    ASSERT_TRUE(preview && bar && outline && outline->selection());
    const QRectF area = *outline->selection();
    const auto stored = [] {
        QVariantList values;
        for (const QString& key : {CameraSettingsKey::selectedCameraID, CameraSettingsKey::isCameraEnabled,
                                   AudioSettingsKey::selectedMicrophoneID, AudioSettingsKey::isMicrophoneEnabled,
                                   AudioSettingsKey::isSystemAudioEnabled, QStringLiteral("savedArea")})
            values << UserDefaults::value(key);
        return values;
    };
    const QVariantList storedBefore = stored();
    const auto expectUntouched = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(RecordEngine::shared().isRecording());
        EXPECT_TRUE(WindowManager::shared().isAboutToRecord());
        EXPECT_TRUE(preview && preview->isVisible());
        EXPECT_EQ(WindowManager::shared().window(WindowRegistry::cameraPreview), preview.data());
        EXPECT_TRUE(bar && bar->isVisible());
        EXPECT_EQ(test::recordingControlBar(), bar.data());
        EXPECT_EQ(WindowManager::shared().window(WindowRegistry::areaSelection), outline.data());
        EXPECT_TRUE(outline && outline->isVisible() && outline->selection() == area);
        EXPECT_TRUE(outline && outline->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
        EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::areaSelectorPanel));
        EXPECT_EQ(stored(), storedBefore);
        EXPECT_EQ(CameraManager::shared().selectedCamera().value_or(CameraDevice{}).id, config.camera->id);
        EXPECT_TRUE(AudioManager::shared().isMicrophoneEnabled());
        EXPECT_TRUE(AudioManager::shared().isSystemAudioEnabled());
    };

    // Opened as the tray's "start recording" opens it; past the 0.1 s a preview would take to reopen.
    WindowManager::shared().showMainWindow();
    auto* during = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
    ASSERT_TRUE(during && QTest::qWaitForWindowExposed(during));
    const QPointer<LauncherWindow> launcherDuring = during;
    const auto opened = std::chrono::steady_clock::now();
    QTest::qWait(300);
    expectUntouched("opening");
    EXPECT_EQ(during->model().recordingMode(), LauncherViewModel::RecordingMode::portraitAndScreen);

    // Every control that would act on the recording is disabled and a click on it does nothing.
    QList<QWidget*> controls = choicesOf(*during);
    controls << during->mainButton();
    for (QWidget* control : controls) {
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
        // An enabled menu would hold the test in its popup.
        if (control->isEnabled())
            continue;
        m_input.click(centreOf(control));
        QTest::qWait(150);
    }
    QTest::qWait(300);
    expectUntouched("clicks");
    // Nor does any other way to its operations (keys, a path this test does not know of).
    using Mode = LauncherViewModel::RecordingMode;
    using Area = LauncherViewModel::ScreenSelectionMode;
    LauncherViewModel& model = during->model();
    model.selectRecordingMode(Mode::screenOnly);
    model.selectRecordingMode(Mode::portraitAndScreen);
    model.selectScreenSelectionMode(Area::customArea);
    model.selectDisplay(*DisplayState::shared().selectedDisplay());
    model.pickCamera(std::nullopt);
    model.pickMicrophone(std::nullopt);
    model.pickSystemAudio(false);
    model.handleMainButtonTap();
    QTest::qWait(400);
    expectUntouched("the operations");
    EXPECT_EQ(model.recordingMode(), Mode::portraitAndScreen);
    // It shows what the running recording records: an area, not its own untouched choice.
    EXPECT_EQ(model.screenSelectionMode(), Area::customArea);
    EXPECT_TRUE(during->panels()->areaOption(Area::customArea)->isChecked());
    EXPECT_FALSE(during->panels()->areaOption(Area::fullScreen)->isChecked());
    // Escape in the launcher is the launcher's: the outline stays.
    ASSERT_NO_FATAL_FAILURE(escapeIn(*during));
    QTest::qWait(300);
    expectUntouched("Escape in the launcher");
    // The resolution is the next recording's choice.
    model.pickResolution(Resolution::Res720p);
    EXPECT_EQ(SettingsKeys::resolution.read(), Resolution::Res720p);
    expectUntouched("a resolution");

    // Two seconds and more after the opening, a pause and a resume: the tiles show the recording.
    ASSERT_TRUE(waitFor([&] { return std::chrono::steady_clock::now() - opened > std::chrono::milliseconds(2300); }));
    for (const bool paused : {true, false}) {
        pauseOrResume(*bar, paused);
        QTest::qWait(200);
        EXPECT_EQ(during->panels()->microphoneTile()->inputs().state, MicRecordButtonState::recording) << paused;
        EXPECT_EQ(during->panels()->systemAudioTile()->inputs().state, MicRecordButtonState::recording) << paused;
    }
    expectUntouched("a pause and a resume");

    m_openedProjects.clear();
    m_input.click(centreOf(bar->stopButton()));
    ASSERT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }));
    const QDir project(m_openedProjects.first());
    for (const QString& file : {RecordedFileName::screenVideo, RecordedFileName::cameraVideo,
                                RecordedFileName::microphoneAudio, RecordedFileName::systemAudio})
        EXPECT_GT(QFileInfo(project.filePath(file)).size(), 0) << file.toStdString();
    EXPECT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::areaSelection); }));
    // Once it ended, the launcher's own choice again (while that launcher is still there).
    if (launcherDuring) {
        EXPECT_EQ(launcherDuring->model().screenSelectionMode(), Area::fullScreen);
    }
}

// An area selection left open while a launcher opened over it (from the tray) records the whole
// display: during that recording the selection's bar offers neither a start nor a device, and
// closing the selection leaves the recording its camera preview. The launcher that comes back
// then leaves the preview to the recording until it is cancelled, and then shows its own.
TEST_P(RecorderFlowTest, AnAreaSelectionOpenDuringARecordingStartedElsewhereOffersNothingOfIt) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    const auto cleanUp = qScopeGuard([] {
        CameraManager::shared().selectCamera(std::nullopt);
        WindowManager::shared().setCameraSourceMaker({});
    });
    WindowManager::shared().setCameraSourceMaker([](const CameraDevice&) { return nullptr; });
    CameraManager::shared().selectCamera(CameraDevice{QStringLiteral("test-camera"), QStringLiteral("Test Camera"), {}});
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    auto* overlay = chooseCustomArea(*launcher);
    ASSERT_TRUE(overlay && overlay->controlBar());
    AreaControlBar* areaBar = overlay->controlBar();
    ASSERT_TRUE(waitFor([&] { return areaBar->isVisible(); }));
    const QList<QWidget*> offers = {areaBar->recordButton(), areaBar->cameraButton(), areaBar->microphoneButton(),
                                    areaBar->systemAudioButton()};
    for (QWidget* control : offers)
        EXPECT_TRUE(control->isEnabled());
    launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    launcher->model().handleMainButtonTap();
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    for (QWidget* control : offers)
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    const bool systemAudio = AudioManager::shared().isSystemAudioEnabled();
    areaBar->systemAudioButton()->click();
    EXPECT_EQ(AudioManager::shared().isSystemAudioEnabled(), systemAudio);

    ASSERT_TRUE(waitFor([] { return WindowManager::shared().isWindowVisible(WindowRegistry::cameraPreview); }));
    const QPointer<QWidget> preview = WindowManager::shared().window(WindowRegistry::cameraPreview);
    areaBar->closeButton()->click();
    ASSERT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::areaSelection); }));
    auto* back = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
    ASSERT_TRUE(back && QTest::qWaitForWindowExposed(back));
    QTest::qWait(300);
    EXPECT_TRUE(RecordEngine::shared().isRecording());
    EXPECT_TRUE(WindowManager::shared().isAboutToRecord());
    EXPECT_TRUE(preview && preview->isVisible());
    EXPECT_EQ(WindowManager::shared().window(WindowRegistry::cameraPreview), preview.data());
    EXPECT_FALSE(back->model().choicesEnabled());

    RecordingControlBar* bar = test::recordingControlBar();
    ASSERT_TRUE(bar);
    m_input.click(centreOf(bar->deleteButton()));
    EXPECT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
    ASSERT_EQ(WindowManager::shared().window(WindowRegistry::mainWindow), back);
    EXPECT_TRUE(back->model().choicesEnabled());
    EXPECT_TRUE(waitFor([] { return WindowManager::shared().isWindowVisible(WindowRegistry::cameraPreview); }));
}

// The camera preview, open before the selection, stays above it and in sight, as the area's bar does.
TEST_P(RecorderFlowTest, TheCameraPreviewStaysAboveTheAreaSelection) {
    Backdrop backdrop(QGuiApplication::primaryScreen());
    ASSERT_TRUE(test::showAsDesktop(backdrop));
    // The launcher opens the preview of the chosen camera; no picture: the panel shows its own
    // dark grey.
    WindowManager::shared().setCameraSourceMaker([](const CameraDevice&) { return nullptr; });
    CameraManager::shared().selectCamera(CameraDevice{QStringLiteral("test-camera"), QStringLiteral("Test Camera"), {}});
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    ASSERT_TRUE(waitFor([] { return WindowManager::shared().isWindowVisible(WindowRegistry::cameraPreview); }));
    QPointer<QWidget> preview = WindowManager::shared().window(WindowRegistry::cameraPreview);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    auto* overlay = chooseCustomArea(*launcher);
    ASSERT_TRUE(overlay && overlay->controlBar());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay->controlBar()));
    EXPECT_TRUE(waitFor([&] { return test::standsAbove(*preview, *overlay); }));
    EXPECT_TRUE(test::standsAbove(*overlay->controlBar(), *overlay));
    // Inside the panel, past the room for its shadow.
    const int inset = qobject_cast<CameraPreviewPanel*>(preview.data())->shadowMargin() + 12;
    EXPECT_TRUE(waitFor([&] { return test::shownDifference(*preview, inset) < 8; }))
        << "the preview is covered: " << test::shownDifference(*preview, inset);
    CameraManager::shared().selectCamera(std::nullopt);
    WindowManager::shared().setCameraSourceMaker({});
}

// A window of ours that comes while the user draws an area, as the daily update check's, comes
// above the selection, which covers the display, and in sight.
TEST_P(RecorderFlowTest, AWindowThatComesDuringTheAreaSelectionStandsAboveIt) {
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    auto* overlay = chooseCustomArea(*launcher);
    ASSERT_TRUE(overlay && overlay->controlBar());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay->controlBar()));
    CustomUserDriver& updates = UpdateController::shared().userDriver();
    updates.showUpdateNotFound(Error{}, [] {});
    QPointer<QWidget> update = updates.notificationWindow();
    ASSERT_TRUE(update);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(update));
    EXPECT_TRUE(waitFor([&] { return test::standsAbove(*update, *overlay); }));
    EXPECT_TRUE(waitFor([&] { return test::shownDifference(*update, 12) < 8; }))
        << "the window is covered: " << test::shownDifference(*update, 12);
    updates.dropWindow();
}

// Escape abandons the selection whichever of the application's windows has the keyboard. During
// the area's recording it is the key of the window it was typed in (a shortcut field of the
// settings, an editor): the outline stays and no launcher comes.
TEST_P(RecorderFlowTest, EscapeActsFromWhicheverWindowHasTheKeyboard) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    class EscapeField : public QLineEdit {
    public:
        using QLineEdit::QLineEdit;
        int escapes = 0;

    protected:
        void keyPressEvent(QKeyEvent* event) override {
            if (event->key() == Qt::Key_Escape)
                ++escapes;
            QLineEdit::keyPressEvent(event);
        }
    };
    QWidget notes;
    notes.setWindowTitle(QStringLiteral("notes"));
    auto* field = new EscapeField(&notes);
    notes.resize(300, 80);
    notes.move(700, 80);
    auto typeEscapeInNotes = [&] {
        notes.show();
        notes.raise();
        field->setFocus();
        ASSERT_NO_FATAL_FAILURE(escapeIn(notes));
    };
    auto openSelection = [&] {
        LauncherWindow* launcher = test::openLauncher();
        ASSERT_TRUE(launcher);
        AreaSelectionWindow* overlay = chooseCustomArea(*launcher);
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    };

    openSelection();
    typeEscapeInNotes();
    ASSERT_TRUE(waitFor([] { return WindowManager::shared().window(WindowRegistry::mainWindow) != nullptr; }));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::areaSelection));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::areaSelectorPanel));
    EXPECT_FALSE(WindowManager::shared().isAboutToRecord());
    EXPECT_EQ(field->escapes, 0) << "the selection's Escape reached the field too";

    openSelection();
    const QPointer<AreaSelectionWindow> overlay =
        qobject_cast<AreaSelectionWindow*>(WindowManager::shared().window(WindowRegistry::areaSelection));
    ASSERT_TRUE(overlay && overlay->controlBar());
    m_input.click(centreOf(overlay->controlBar()->recordButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    ASSERT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::mainWindow); }));
    typeEscapeInNotes();
    EXPECT_TRUE(waitFor([&] { return field->escapes == 1; })) << "the Escape did not reach the field";
    QTest::qWait(500);
    EXPECT_TRUE(overlay && overlay->isVisible()) << "the running area's outline went";
    EXPECT_EQ(WindowManager::shared().window(WindowRegistry::areaSelection), overlay.data());
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::mainWindow)) << "the launcher came";
    EXPECT_TRUE(RecordEngine::shared().isRecording());
    RecordingControlBar* bar = test::recordingControlBar();
    ASSERT_TRUE(bar);
    m_openedProjects.clear();
    m_input.click(centreOf(bar->stopButton()));
    EXPECT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }));
    EXPECT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::areaSelection); }));
}

// Every recording opens the control bar at the left edge, vertically centred, wherever the user
// dragged it the time before; it stands on every workspace.
TEST_P(RecorderFlowTest, TheControlBarOpensAtTheLeftEdgeOnEveryWorkspace) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    // A place an earlier version remembered is left alone and changes nothing.
    UserDefaults::setValue(QStringLiteral("RecordingControlBar"),
                           QStringLiteral(R"({"%1":{"x":300,"y":40}})").arg(QGuiApplication::primaryScreen()->name()));
    auto startAndFindBar = [&]() -> RecordingControlBar* {
        LauncherWindow* launcher = test::openLauncher();
        if (!launcher)
            return nullptr;
        m_input.click(centreOf(launcher->mainButton()));
        EXPECT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
        RecordingControlBar* bar = test::recordingControlBar();
        if (bar) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(bar));
        }
        return bar;
    };
    auto cancel = [&](RecordingControlBar* bar) {
        EXPECT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
        m_input.click(centreOf(bar->deleteButton()));
        EXPECT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
        EXPECT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::recordingControlBar); }));
    };
    auto expectAtLeftEdge = [](const RecordingControlBar& bar) {
        const QRect visible = bar.screen()->availableGeometry();
        EXPECT_TRUE(waitFor([&] {
            return bar.frameGeometry().topLeft()
                   == QPoint(visible.left(), visible.top() + (visible.height() - bar.frameGeometry().height()) / 2);
        }, 3000)) << "bar at " << bar.frameGeometry().topLeft().x() << "," << bar.frameGeometry().topLeft().y();
    };

    RecordingControlBar* bar = startAndFindBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(workspaceOf(bar), 0xFFFFFFFFu);
    expectAtLeftEdge(*bar);
    // Dragged by its background, below the buttons.
    const QPoint grip = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() - 6));
    m_input.drag(grip, grip + QPoint(300, -120));
    EXPECT_EQ(bar->frameGeometry().left(), bar->screen()->availableGeometry().left() + 300);
    cancel(bar);

    bar = startAndFindBar();
    ASSERT_TRUE(bar);
    expectAtLeftEdge(*bar);
    EXPECT_EQ(workspaceOf(bar), 0xFFFFFFFFu);
    cancel(bar);
}

// The area selection and its bar stand on every workspace, as the recording's control bar does:
// a switch of workspace during the selection or during the area's recording leaves none behind.
TEST_P(RecorderFlowTest, TheAreaSelectionAndItsBarStandOnEveryWorkspace) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    // A window of the first workspace only, to see the switch done.
    QWidget notes;
    notes.setWindowTitle(QStringLiteral("notes"));
    notes.setGeometry(700, 80, 300, 80);
    notes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notes));
    const bool workspaces = m_input.workspaceCount().value_or(0) > 1;
    const auto seenOnEveryWorkspace = [&](std::initializer_list<std::pair<const char*, QWidget*>> windows) {
        for (const unsigned workspace : {1u, 0u}) {
            SCOPED_TRACE(workspace);
            m_input.switchToWorkspace(workspace);
            EXPECT_TRUE(waitFor([&] {
                return m_input.currentWorkspace() == workspace && m_input.isViewable(notes.winId()) == (workspace == 0);
            }));
            for (const auto& [name, window] : windows)
                EXPECT_TRUE(m_input.isViewable(window->winId())) << name;
        }
    };

    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    auto* overlay = chooseCustomArea(*launcher);
    ASSERT_TRUE(overlay && overlay->controlBar());
    AreaControlBar* areaBar = overlay->controlBar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(areaBar));
    EXPECT_EQ(workspaceOf(overlay), 0xFFFFFFFFu);
    EXPECT_EQ(workspaceOf(areaBar), 0xFFFFFFFFu);
    if (workspaces)
        seenOnEveryWorkspace({{"the selection", overlay}, {"its bar", areaBar}});

    m_input.click(centreOf(areaBar->recordButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    RecordingControlBar* bar = test::recordingControlBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    EXPECT_EQ(workspaceOf(overlay), 0xFFFFFFFFu);
    if (workspaces)
        seenOnEveryWorkspace({{"the selection", overlay}, {"the recording's bar", bar}});

    ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
    m_input.click(centreOf(bar->deleteButton()));
    EXPECT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
    EXPECT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::areaSelection); }));
}

// Declining the storage warning puts every window back instead of leaving a stuck launcher.
// The button of the given key in an alert.
QAbstractButton* buttonOf(QMessageBox& alert, const char* key) {
    for (QAbstractButton* button : alert.buttons())
        if (button->text() == localizedText(key))
            return button;
    return nullptr;
}

TEST_P(RecorderFlowTest, DecliningTheStorageWarningBringsTheLauncherBack) {
    QMessageBox* alert = startIntoTheStorageWarning();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), localizedText("storage_insufficient_title"));
    ASSERT_EQ(alert->buttons().size(), 4);
    test::saveScreenshot(*alert, "storage_warning");
    QAbstractButton* cancel = buttonOf(*alert, "cancel_recording");
    ASSERT_TRUE(cancel);
    m_input.click(centreOf(cancel));
    ASSERT_TRUE(waitFor([] { return WindowManager::shared().window(WindowRegistry::mainWindow) != nullptr; }));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::recordingControlBar));
    EXPECT_FALSE(WindowManager::shared().isAboutToRecord());
    EXPECT_FALSE(RecordEngine::shared().isRecording());
    auto* again = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->model().recordingState(), RecordingUIState::idle);
    test::expectKeyboardOnMainAction(*again);
}

// A launcher opened while the start waits for the storage answer shows the start as running and
// the display it will record, and going on never looks like the end of it.
TEST_P(RecorderFlowTest, ALauncherOpenedDuringTheStorageQuestionStaysOutOfTheStart) {
    QMessageBox* alert = startIntoTheStorageWarning();
    ASSERT_TRUE(alert);
    const std::optional<QString> barDisplay = WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar);
    ASSERT_TRUE(barDisplay);

    WindowManager::shared().showMainWindow();
    auto* during = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
    ASSERT_TRUE(during && QTest::qWaitForWindowExposed(during));
    ASSERT_TRUE(waitFor([&] { return during->model().shownDisplay().has_value(); }));
    EXPECT_EQ(during->model().shownDisplay()->id, *barDisplay);
    EXPECT_EQ(during->mainButton()->content().textKey, "recording_in_progress");
    EXPECT_FALSE(during->model().choicesEnabled());
    test::expectKeyboardOnMainAction(*during);
    // The bar has nothing to stop, pause or delete until the warning is answered.
    RecordingControlBar* bar = test::recordingControlBar();
    ASSERT_TRUE(bar);
    for (QWidget* button : {static_cast<QWidget*>(bar->stopButton()), static_cast<QWidget*>(bar->pauseButton()),
                            static_cast<QWidget*>(bar->deleteButton())})
        EXPECT_FALSE(button->isEnabled());
    bool offeredChoices = false;
    QObject::connect(&during->model(), &LauncherViewModel::changed, &during->model(),
                     [&] { offeredChoices = offeredChoices || during->model().choicesEnabled(); });

    QAbstractButton* goOn = buttonOf(*alert, "continue_anyway");
    ASSERT_TRUE(goOn);
    m_input.click(centreOf(goOn));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::recording; }));
    EXPECT_FALSE(offeredChoices);
    EXPECT_EQ(during->mainButton()->content().textKey, "recording_in_progress");
    EXPECT_EQ(RecordEngine::shared().recordedDisplayId(), barDisplay);
    EXPECT_TRUE(bar->stopButton()->isEnabled() && bar->pauseButton()->isEnabled() && bar->deleteButton()->isEnabled());
    WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
    m_input.click(centreOf(bar->deleteButton()));
    EXPECT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
}

// While an area's start waits for the storage answer, nothing of the start can change: the area's
// size fields, ratio, handles and move, or the recording folder in the settings (opened from the
// tray). Going on records the area outlined, into the folder the question was about.
TEST_P(RecorderFlowTest, WhileTheStorageQuestionWaitsTheStartCannotChange) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    QTemporaryDir folder;
    QTemporaryDir other;
    ASSERT_TRUE(folder.isValid() && other.isValid());
    ASSERT_TRUE(FilePathManager::shared().setCustomRecordingDirectory(folder.path()));
    WindowManager::shared().setSettingsMaker([](const std::optional<QString>& page) { return new SettingsWindow(page); });
    const auto restore = qScopeGuard([] {
        WindowManager::shared().closeWindow(WindowRegistry::settingsWindow);
        WindowManager::shared().setSettingsMaker({});
        FilePathManager::shared().resetRecordingDirectoryToDefault();
        SettingsKeys::storageWarningThreshold.write(0.0);
    });
    LauncherWindow* launcher = test::openLauncher();
    ASSERT_TRUE(launcher);
    auto* overlay = chooseCustomArea(*launcher);
    ASSERT_TRUE(overlay && QTest::qWaitForWindowExposed(overlay));
    AreaControlBar* areaBar = overlay->controlBar();
    ASSERT_TRUE(areaBar && waitFor([&] { return areaBar->isVisible(); }));
    ASSERT_TRUE(overlay->selection());
    const QRectF outlined = *overlay->selection();
    SettingsKeys::storageWarningThreshold.write(1.0e9);
    m_input.click(centreOf(areaBar->recordButton()));
    QMessageBox* alert = shownAlert();
    SettingsKeys::storageWarningThreshold.write(0.0);
    ASSERT_TRUE(alert);
    ASSERT_EQ(RecordEngine::shared().state(), RecordEngine::State::askingForStorage);

    for (QWidget* control : std::initializer_list<QWidget*>{areaBar->widthField(), areaBar->heightField(), areaBar->ratioMenu()})
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    // What a user tries meanwhile: a width typed (what the field hands on at Return), the
    // bottom-right handle pulled, the area moved and another drawn beside it. No key is pressed:
    // Return would answer the question.
    m_input.click(centreOf(areaBar->widthField()));
    EXPECT_FALSE(areaBar->widthField()->hasFocus());
    overlay->resizeSelection(300, 450, std::nullopt);
    const QRect screen = overlay->displayScreen()->geometry();
    const QRect shown = AreaGeometry::toTopLeft(outlined, screen.height()).toRect().translated(screen.topLeft());
    m_input.drag(shown.bottomRight(), shown.bottomRight() - QPoint(150, 100));
    m_input.drag(QPoint(shown.right() - 60, shown.center().y()), QPoint(shown.right() - 10, shown.center().y() + 40));
    const QPoint beside(std::min(shown.right() + 30, screen.right() - 130), screen.top() + 30);
    m_input.drag(beside, beside + QPoint(100, 80));
    // Nor does the ×, which would leave the start recording an area no longer outlined; a drag of
    // the recording's control bar moves the bar alone.
    EXPECT_FALSE(areaBar->closeButton()->isEnabled());
    m_input.click(centreOf(areaBar->closeButton()));
    RecordingControlBar* waitingBar = test::recordingControlBar();
    ASSERT_TRUE(waitingBar && waitingBar->isVisible());
    const QPoint barAt = waitingBar->window()->frameGeometry().topLeft();
    const QPoint grip = waitingBar->mapToGlobal(QPoint(waitingBar->width() / 2, 2));
    m_input.drag(grip, grip + QPoint(200, 120));
    EXPECT_TRUE(waitFor([&] { return waitingBar->window()->frameGeometry().topLeft() != barAt; }));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->selection(), outlined);
    EXPECT_EQ(areaBar->widthField()->text(), QString::number(int(outlined.width())));
    EXPECT_EQ(areaBar->heightField()->text(), QString::number(int(outlined.height())));

    // The recording page says why its folder stays, and neither way of changing it does.
    WindowManager::shared().showSettings(WindowRegistry::recordingSettingsPage);
    auto* settings = qobject_cast<SettingsWindow*>(WindowManager::shared().window(WindowRegistry::settingsWindow));
    ASSERT_TRUE(settings && QTest::qWaitForWindowExposed(settings));
    auto* page = qobject_cast<RecordingSettingsPage*>(settings->pageWidget());
    ASSERT_TRUE(page);
    page->setDirectoryPicker([&](QWidget*) { return other.path(); });
    EXPECT_FALSE(page->chooseButton()->isEnabled());
    EXPECT_FALSE(page->resetButton()->isEnabled());
    EXPECT_TRUE(page->resetButton()->isVisible());
    EXPECT_TRUE(page->folderWaits()->isVisible());
    EXPECT_EQ(page->folderWaits()->text(), localizedText("recording_location_waits"));
    test::saveScreenshot(*settings, "settings_folder_during_storage_question");
    page->showDirectoryPicker();
    page->resetToDefaultDirectory();
    EXPECT_EQ(FilePathManager::shared().recordingRootDirectory(), folder.path());

    QAbstractButton* goOn = buttonOf(*alert, "continue_anyway");
    ASSERT_TRUE(goOn);
    goOn->click();
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::recording; }));
    ASSERT_TRUE(RecordEngine::shared().currentRecordingConfig());
    EXPECT_EQ(RecordEngine::shared().currentRecordingConfig()->area, outlined);
    EXPECT_EQ(overlay->selection(), outlined);
    ASSERT_TRUE(RecordEngine::shared().currentProjectDirectory());
    EXPECT_TRUE(RecordEngine::shared().currentProjectDirectory()->startsWith(folder.path() + QLatin1Char('/')))
        << RecordEngine::shared().currentProjectDirectory()->toStdString();
    // Once recording, the folder is the next recording's to choose.
    EXPECT_TRUE(page->chooseButton()->isEnabled());
    EXPECT_FALSE(page->folderWaits()->isVisible());
    WindowManager::shared().closeWindow(WindowRegistry::settingsWindow);
    RecordingControlBar* bar = test::recordingControlBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitFor([&] { return bar->deleteButton()->isEnabled(); }));
    m_input.click(centreOf(bar->deleteButton()));
    EXPECT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
}

// The storage question of a start stands in front of the recorder's bars and panels while it waits
// for its answer, also once the launcher or the settings opened from the tray come and go; the
// recording's control bar stays above the settings, as during a recording.
TEST_P(RecorderFlowTest, TheStorageQuestionStaysInFrontWhileTheTrayOpensWindows) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    struct Case {
        const char* name;
        bool area;
        bool camera;
    };
    const auto noCamera = qScopeGuard([] {
        CameraManager::shared().selectCamera(std::nullopt);
        WindowManager::shared().setCameraSourceMaker({});
    });
    for (const Case& c : {Case{"an area", true, false}, Case{"the whole display", false, false},
                          Case{"the whole display with the camera's preview", false, true}}) {
        SCOPED_TRACE(c.name);
        const bool area = c.area;
        if (c.camera) {
            // No picture: the panel shows its own dark grey.
            WindowManager::shared().setCameraSourceMaker([](const CameraDevice&) { return nullptr; });
            CameraManager::shared().selectCamera(CameraDevice{QStringLiteral("test-camera"), QStringLiteral("Test Camera"), {}});
        }
        SettingsKeys::storageWarningThreshold.write(1.0e9);
        auto lowerAgain = qScopeGuard([] { SettingsKeys::storageWarningThreshold.write(0.0); });
        QMessageBox* alert = nullptr;
        QPointer<AreaControlBar> areaBar;
        if (area) {
            LauncherWindow* launcher = test::openLauncher();
            ASSERT_TRUE(launcher);
            auto* overlay = chooseCustomArea(*launcher);
            ASSERT_TRUE(overlay && overlay->controlBar());
            areaBar = overlay->controlBar();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(areaBar));
            m_input.click(centreOf(areaBar->recordButton()));
            alert = shownAlert();
        } else {
            alert = startIntoTheStorageWarning();
        }
        ASSERT_TRUE(alert);
        lowerAgain.dismiss();
        SettingsKeys::storageWarningThreshold.write(0.0);
        ASSERT_EQ(alert->text(), localizedText("storage_insufficient_title"));
        const QPointer<QMessageBox> question = alert;
        RecordingControlBar* bar = test::recordingControlBar();
        ASSERT_TRUE(bar && QTest::qWaitForWindowExposed(bar));
        if (c.camera) {
            ASSERT_TRUE(WindowManager::shared().isWindowVisible(WindowRegistry::cameraPreview));
        }
        const auto questionInFront = [&](const char* moment) {
            SCOPED_TRACE(moment);
            ASSERT_TRUE(question);
            EXPECT_TRUE(test::standsAboveAndStays(*question, *bar)) << "the control bar covers the question";
            if (areaBar) {
                EXPECT_TRUE(test::standsAboveAndStays(*question, *areaBar)) << "the area's bar covers the question";
            }
            if (QWidget* preview = WindowManager::shared().window(WindowRegistry::cameraPreview); preview && preview->isVisible()) {
                EXPECT_TRUE(test::standsAboveAndStays(*question, *preview)) << "the camera's preview covers the question";
            }
        };
        questionInFront("shown");

        WindowManager::shared().showMainWindow();
        QWidget* launcher = WindowManager::shared().window(WindowRegistry::mainWindow);
        ASSERT_TRUE(launcher && QTest::qWaitForWindowExposed(launcher));
        questionInFront("with the launcher");
        EXPECT_TRUE(test::standsAboveAndStays(*question, *launcher)) << "the launcher covers the question";
        WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
        questionInFront("the launcher closed");

        WindowManager::shared().showSettings(std::nullopt);
        QWidget* settings = WindowManager::shared().window(WindowRegistry::settingsWindow);
        ASSERT_TRUE(settings && QTest::qWaitForWindowExposed(settings));
        questionInFront("with the settings");
        EXPECT_TRUE(test::standsAboveAndStays(*question, *settings)) << "the settings cover the question";
        // A click into it, with the keyboard there already: a manager raises it, not activated again.
        settings->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(settings));
        QTest::qWait(300);
        for (int click = 0; click < 2; ++click) {
            const std::optional<QPoint> corner = test::onDisplay(*settings, QPoint(settings->width() - 20, settings->height() - 20));
            ASSERT_TRUE(corner);
            m_input.click(*corner);
            EXPECT_TRUE(test::standsAboveAndStays(*question, *settings)) << "a click into the settings covers the question";
        }
        WindowManager::shared().closeWindow(WindowRegistry::settingsWindow);
        questionInFront("the settings closed");

        QAbstractButton* cancel = buttonOf(*question, "cancel_recording");
        ASSERT_TRUE(cancel);
        cancel->click();
        ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
        ASSERT_TRUE(waitFor([] { return !WindowManager::shared().window(WindowRegistry::recordingControlBar); }));
        WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
    }
}

// With two displays, the display chosen in the launcher is the one the bar stands on and the one
// recorded; the area selection and its bar stay on their own display.
TEST_P(RecorderFlowTest, TheChosenDisplayIsTheRecordedOne) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    test::ExtraMonitor left("quorvex-left", 0, 0, 640, 800, true);
    test::ExtraMonitor right("quorvex-right", 640, 0, 640, 800);
    ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 2; }));
    QScreen* rightScreen = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == "quorvex-right")
            rightScreen = screen;
    ASSERT_TRUE(rightScreen);
    ASSERT_TRUE(waitFor([] { return QGuiApplication::primaryScreen()->geometry().width() == 640; }));
    // The other display is red: none of it may be recorded.
    Backdrop other(QGuiApplication::primaryScreen());
    other.solid = QColor(220, 0, 0);
    Backdrop chosen(rightScreen);
    chosen.solid = QColor(0, 200, 0);
    for (Backdrop* backdrop : {&other, &chosen})
        ASSERT_TRUE(test::showAsDesktop(*backdrop));

    // Opens the launcher and chooses the right display in its menu, which moves the launcher there.
    const auto openLauncherOnTheRight = [rightScreen] {
        LauncherWindow* opened = test::openLauncher();
        if (opened && waitFor([] { return DisplayState::shared().availableDisplays().size() == 2; })) {
            const QString right = LauncherViewModel::displayLabel(DisplayState::shared().availableDisplays().value(1));
            for (QAction* item : opened->panels()->displayMenuButton()->menu()->actions())
                if (item->text() == right)
                    item->trigger();
            // Clicked before the server has moved it, the click would land beside it.
            waitFor([&] { return rightScreen->geometry().contains(test::onDisplay(*opened).center()); });
        }
        return opened;
    };
    // Where the server has the launcher's start button: a window manager may still be moving it.
    const auto clickStart = [this](LauncherWindow& at) {
        const std::optional<QPoint> target = test::settledCentreOf(*at.mainButton());
        if (target)
            m_input.click(*target);
        return target.has_value();
    };
    LauncherWindow* launcher = openLauncherOnTheRight();
    ASSERT_TRUE(launcher);
    ASSERT_EQ(DisplayState::shared().selectedDisplay()->id, "quorvex-right");
    EXPECT_TRUE(rightScreen->geometry().contains(launcher->frameGeometry().center()));

    ASSERT_TRUE(clickStart(*launcher));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    RecordingControlBar* bar = test::recordingControlBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar), "quorvex-right");
    EXPECT_EQ(bar->frameGeometry().left(), 640);
    // A launcher opened meanwhile stands on the main display, yet names and marks the recorded one,
    // also once the control bar was dragged off it; moved to another display it names none and
    // chooses none.
    {
        bar->move(0, bar->y());
        ASSERT_TRUE(waitFor([] {
            return WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar) == "quorvex-left";
        }));
        WindowManager::shared().showMainWindow();
        auto* during = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
        ASSERT_TRUE(during && QTest::qWaitForWindowExposed(during));
        const QString recorded = LauncherViewModel::displayLabel(DisplayState::shared().availableDisplays().value(1));
        QSignalSpy toasts(&during->model(), &LauncherViewModel::toastRequested);
        // Its own display refresh keeps the user's choice.
        QTest::qWait(300);
        EXPECT_EQ(DisplayState::shared().selectedDisplay()->id, "quorvex-right");
        EXPECT_EQ(during->panels()->displayMenuButton()->text(), recorded);
        const QList<QAction*> items = during->panels()->displayMenuButton()->menu()->actions();
        for (QAction* item : items)
            EXPECT_EQ(!item->icon().isNull(), item->text() == recorded) << item->text().toStdString();
        during->model().handleScreenChange(rightScreen);
        during->model().handleScreenChange(QGuiApplication::primaryScreen());
        QTest::qWait(300);
        EXPECT_EQ(toasts.count(), 0);
        EXPECT_EQ(during->panels()->displayMenuButton()->text(), recorded);
        WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
    }
    const QString project = pauseResumeAndStop();
    ASSERT_FALSE(project.isEmpty());
    EXPECT_TRUE(test::firstFrameWithColour(QDir(project).filePath("recorded_output.mp4"), QColor(0, 200, 0), 0.9).has_value());

    // A launcher opened during a recording chooses nothing until the recording is thrown away or
    // stopped; then it takes the display it stands on, with the toast when that is another one.
    struct Ending {
        const char* name;
        bool movedToTheRight;
        bool thrownAway;
        const char* chosen; // with the toast when it is not the recorded right display
    };
    for (const Ending& ending : {Ending{"moved to the recorded display, thrown away", true, true, "quorvex-right"},
                                 Ending{"left where it opened, thrown away", false, true, "quorvex-left"},
                                 Ending{"moved, stopped", true, false, nullptr}}) {
        SCOPED_TRACE(ending.name);
        launcher = openLauncherOnTheRight();
        ASSERT_TRUE(launcher);
        ASSERT_EQ(DisplayState::shared().selectedDisplay()->id, "quorvex-right");
        ASSERT_TRUE(clickStart(*launcher));
        ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
        ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
        WindowManager::shared().showMainWindow();
        auto* during = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
        ASSERT_TRUE(during && QTest::qWaitForWindowExposed(during));
        ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(during->frameGeometry().center()));
        QTest::qWait(300);
        QSignalSpy toasts(&during->model(), &LauncherViewModel::toastRequested);
        RecordingControlBar* running = test::recordingControlBar();
        ASSERT_TRUE(running);
        if (ending.movedToTheRight) {
            // Clear of the bar, which stays the way to the recording.
            during->move(running->frameGeometry().right() + 10, rightScreen->geometry().top() + 20);
            ASSERT_TRUE(waitFor([&] { return during->windowHandle()->screen() == rightScreen; }));
            QTest::qWait(300);
        }
        EXPECT_EQ(toasts.count(), 0);
        EXPECT_FALSE(during->model().choicesEnabled());
        EXPECT_EQ(DisplayState::shared().selectedDisplay()->id, "quorvex-right");

        if (ending.thrownAway) {
            m_input.click(centreOf(running->deleteButton()));
            ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
            ASSERT_EQ(WindowManager::shared().window(WindowRegistry::mainWindow), during);
            const QString chosen = QString::fromLatin1(ending.chosen);
            EXPECT_TRUE(waitFor([&] {
                const std::optional<DisplayInfo> selected = DisplayState::shared().selectedDisplay();
                return selected && selected->id == chosen &&
                       during->panels()->displayMenuButton()->text() == LauncherViewModel::displayLabel(selected);
            })) << during->panels()->displayMenuButton()->text().toStdString();
            EXPECT_EQ(toasts.count(), chosen == "quorvex-right" ? 0 : 1);
            WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
            continue;
        }
        // The editor takes the launcher's place; the next launcher chooses the display it opens on.
        m_openedProjects.clear();
        m_input.click(centreOf(running->stopButton()));
        EXPECT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }));
        ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
        EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::mainWindow));
        LauncherWindow* next = test::openLauncher();
        ASSERT_TRUE(next);
        const QString standsOn = next->windowHandle()->screen()->name();
        EXPECT_TRUE(waitFor([&] {
            const std::optional<DisplayInfo> selected = DisplayState::shared().selectedDisplay();
            return selected && selected->id == standsOn &&
                   next->panels()->displayMenuButton()->text() == LauncherViewModel::displayLabel(selected);
        })) << standsOn.toStdString();
        WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
    }

    // While a start waits for the storage answer, a launcher names the display chosen for it, also
    // once the control bar is dragged to another.
    {
        SettingsKeys::storageWarningThreshold.write(1.0e9);
        launcher = openLauncherOnTheRight();
        ASSERT_TRUE(launcher);
        ASSERT_TRUE(clickStart(*launcher));
        ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::askingForStorage; }));
        SettingsKeys::storageWarningThreshold.write(0.0);
        RecordingControlBar* waiting = test::recordingControlBar();
        ASSERT_TRUE(waiting);
        WindowManager::shared().showMainWindow();
        auto* during = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
        ASSERT_TRUE(during && QTest::qWaitForWindowExposed(during));
        const QString right = LauncherViewModel::displayLabel(DisplayState::shared().availableDisplays().value(1));
        EXPECT_TRUE(waitFor([&] { return during->panels()->displayMenuButton()->text() == right; }));
        waiting->move(0, waiting->y());
        ASSERT_TRUE(waitFor([] {
            return WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar) == "quorvex-left";
        }));
        QTest::qWait(300);
        EXPECT_EQ(during->panels()->displayMenuButton()->text(), right);
        QMessageBox* alert = shownAlert();
        ASSERT_TRUE(alert);
        QAbstractButton* cancel = buttonOf(*alert, "cancel_recording");
        ASSERT_TRUE(cancel);
        cancel->click();
        ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));
        WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
    }

    // An area of the chosen display: the selection, its bar and the recording stay on it.
    launcher = openLauncherOnTheRight();
    ASSERT_TRUE(launcher);
    ASSERT_EQ(DisplayState::shared().selectedDisplay()->id, "quorvex-right");
    auto* overlay = chooseCustomArea(*launcher);
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    EXPECT_EQ(overlay->displayScreen(), rightScreen);
    // A window manager may map it where it places new windows before it takes the asked place.
    EXPECT_TRUE(waitFor([&] { return overlay->geometry() == rightScreen->geometry(); }));
    ASSERT_TRUE(overlay->controlBar());
    EXPECT_TRUE(rightScreen->geometry().contains(overlay->controlBar()->frameGeometry()));
    m_input.click(centreOf(overlay->controlBar()->recordButton()));
    ASSERT_TRUE(waitFor([] { return RecordEngine::shared().isRecording(); }));
    EXPECT_EQ(WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar), "quorvex-right");
    ASSERT_TRUE(RecordEngine::shared().currentRecordingConfig());
    EXPECT_EQ(RecordEngine::shared().currentRecordingConfig()->area, QRectF(20, 175, 600, 450));
    EXPECT_FALSE(pauseResumeAndStop().isEmpty());
}

// Two displays of their own sizes under a window manager. While a start waits for the storage
// answer, the manager's Alt+drag carries the recording's control bar to the other display; going on
// records the display, and the area of it, chosen at the start, at their own size, and nothing of
// the display the bar went to. The question keeps the keyboard meanwhile: Return answers it. The
// area selection cannot be carried off its display, neither before the start nor while the question
// waits, and one moved anyway (by a request the manager lets through) goes back.
TEST_P(RecorderFlowTest, TheWindowManagerMovingTheBarDuringTheStorageQuestionChangesNothingRecorded) {
    if (GetParam())
        GTEST_SKIP() << "once is enough";
    if (qEnvironmentVariableIsEmpty("QUORVEX_TEST_WINDOW_MANAGER"))
        GTEST_SKIP() << "the Alt+drag is a window manager's (the _openbox variant)";
    test::ExtraMonitor first("quorvex-first", 0, 0, 720, 800, true);
    test::ExtraMonitor second("quorvex-second", 720, 0, 560, 600);
    QScreen* firstScreen = nullptr;
    QScreen* secondScreen = nullptr;
    ASSERT_TRUE(waitFor([&] {
        firstScreen = secondScreen = nullptr;
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->name() == "quorvex-first" && screen->geometry() == QRect(0, 0, 720, 800))
                firstScreen = screen;
            if (screen->name() == "quorvex-second" && screen->geometry() == QRect(720, 0, 560, 600))
                secondScreen = screen;
        }
        return QGuiApplication::screens().size() == 2 && firstScreen && secondScreen;
    }));
    // The chosen display is green, the other red: no red may be recorded.
    const QColor green(0, 200, 0);
    Backdrop chosen(firstScreen);
    chosen.solid = green;
    Backdrop other(secondScreen);
    other.solid = QColor(220, 0, 0);
    for (Backdrop* backdrop : {&chosen, &other})
        ASSERT_TRUE(test::showAsDesktop(*backdrop));
    const auto lowerAgain = qScopeGuard([] { SettingsKeys::storageWarningThreshold.write(0.0); });

    struct Case {
        const char* name;
        bool area;
        QSize recorded;
    };
    for (const Case& c : {Case{"the whole display", false, QSize(720, 800)}, Case{"an area", true, QSize(600, 450)}}) {
        SCOPED_TRACE(c.name);
        LauncherWindow* launcher = test::openLauncher();
        ASSERT_TRUE(launcher);
        ASSERT_TRUE(waitFor([] {
            const std::optional<DisplayInfo> selected = DisplayState::shared().selectedDisplay();
            return DisplayState::shared().availableDisplays().size() == 2 && selected && selected->id == "quorvex-first";
        }));
        std::optional<QRectF> outlined;
        SettingsKeys::storageWarningThreshold.write(1.0e9);
        if (c.area) {
            auto* overlay = chooseCustomArea(*launcher);
            ASSERT_TRUE(overlay && QTest::qWaitForWindowExposed(overlay));
            ASSERT_EQ(overlay->displayScreen(), firstScreen);
            AreaControlBar* areaBar = overlay->controlBar();
            ASSERT_TRUE(areaBar && waitFor([&] { return areaBar->isVisible(); }));
            outlined = overlay->selection();
            ASSERT_TRUE(outlined);
            ASSERT_EQ(outlined->size(), QSizeF(c.recorded));
            staysOnItsDisplay(*overlay, *firstScreen, *secondScreen);
            EXPECT_EQ(overlay->selection(), outlined) << "the manager's drag redrew the area";
            const std::optional<QPoint> record = test::settledCentreOf(*areaBar->recordButton());
            ASSERT_TRUE(record);
            m_input.click(*record);
        } else {
            const std::optional<QPoint> start = test::settledCentreOf(*launcher->mainButton());
            ASSERT_TRUE(start);
            m_input.click(*start);
        }
        QMessageBox* alert = shownAlert();
        SettingsKeys::storageWarningThreshold.write(0.0);
        ASSERT_TRUE(alert);
        ASSERT_EQ(RecordEngine::shared().state(), RecordEngine::State::askingForStorage);
        RecordingControlBar* bar = test::recordingControlBar();
        ASSERT_TRUE(bar && QTest::qWaitForWindowExposed(bar));
        ASSERT_EQ(WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar), "quorvex-first");

        // Alt held, the bar's top taken with the first button and carried onto the other display.
        const std::optional<QPoint> grip = test::onDisplay(*bar, QPoint(bar->width() / 2, 3));
        ASSERT_TRUE(grip);
        const QPoint onSecond(secondScreen->geometry().left() + 200, grip->y());
        m_input.dragHoldingKeys({XK_Alt_L}, *grip, onSecond);
        ASSERT_TRUE(waitFor([] {
            return WindowManager::shared().displayIdOfWindow(WindowRegistry::recordingControlBar) == "quorvex-second";
        })) << "the window manager did not move the bar: " << bar->frameGeometry().x() << "," << bar->frameGeometry().y();
        EXPECT_EQ(RecordEngine::shared().recordedDisplayId(), "quorvex-first");
        if (c.area) {
            auto* overlay = qobject_cast<AreaSelectionWindow*>(WindowManager::shared().window(WindowRegistry::areaSelection));
            ASSERT_TRUE(overlay);
            staysOnItsDisplay(*overlay, *firstScreen, *secondScreen);
        }

        // The question waits for the answer, and has the keyboard for it.
        EXPECT_TRUE(waitFor([&] { return alert->isActiveWindow(); }))
            << "the keyboard is with " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "nothing");
        m_input.key(XK_Return);
        ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::recording; }));
        EXPECT_EQ(RecordEngine::shared().recordedDisplayId(), "quorvex-first");
        ASSERT_TRUE(RecordEngine::shared().currentRecordingConfig());
        EXPECT_EQ(RecordEngine::shared().currentRecordingConfig()->area, outlined);
        ASSERT_TRUE(waitFor([] { return RecordingStateManager::shared().startTime().has_value(); }));
        QTest::qWait(500);
        m_openedProjects.clear();
        const std::optional<QPoint> stop = test::settledCentreOf(*bar->stopButton());
        ASSERT_TRUE(stop);
        m_input.click(*stop);
        ASSERT_TRUE(waitFor([&] { return !m_openedProjects.isEmpty(); }));
        ASSERT_TRUE(waitFor([] { return RecordEngine::shared().state() == RecordEngine::State::idle; }));

        // Every frame is of the chosen display's size, and none shows the other display.
        const auto frames = test::decodedFrames(QDir(m_openedProjects.first()).filePath("recorded_output.mp4"));
        ASSERT_FALSE(frames.empty());
        const auto isGreen = [](QColor seen) { return seen.green() > 150 && seen.red() < 60; };
        for (const auto& [time, frame] : frames) {
            ASSERT_EQ(frame.size(), c.recorded) << "at " << time << " s";
            for (const QPoint point : {QPoint(10, 10), frame.rect().center(), QPoint(frame.width() - 10, frame.height() - 10)}) {
                const QColor seen = frame.pixelColor(point);
                EXPECT_FALSE(seen.red() > 150 && seen.green() < 60)
                    << "at " << time << " s, " << point.x() << "," << point.y() << " shows " << seen.name().toStdString();
                if (&frame == &frames.back().second) {
                    EXPECT_TRUE(isGreen(seen)) << "at the end, " << point.x() << "," << point.y() << " shows "
                                               << seen.name().toStdString();
                }
            }
        }
        // The editor's stand-in and the area's outline go, the desktops stay (kept in recordings
        // under identifiers of the test's own): the next case starts on the bare display.
        for (const QString& id : WindowManager::shared().identifiers())
            if (!id.startsWith(QLatin1String("test.")))
                WindowManager::shared().closeWindow(id);
    }
}

INSTANTIATE_TEST_SUITE_P(Compositing, RecorderFlowTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithCompositor") : std::string("WithoutCompositor");
                         });

} // namespace
} // namespace qv

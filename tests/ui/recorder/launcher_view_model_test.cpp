#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/media/media_types.h"
#include "platform/x11/screen_source.h"
#include "project/app_language.h"
#include "project/file_path_manager.h"
#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "project/project_manager.h"
#include "recording/camera_manager.h"
#include "recording/display_state.h"
#include "shell/window_manager.h"
#include "support/screenshots.h"
#include "recording/audio_manager.h"
#include "recording/record_engine.h"
#include "recording/recording_source.h"
#include "support/test_support.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/area_selection_window.h"
#include "ui/recorder/launcher_panels.h"
#include "ui/recorder/launcher_view_model.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/mic_record_button_view.h"
#include "ui/recorder/bar_button.h"
#include "ui/recorder/recording_alerts.h"
#include "ui/recorder/recording_control_bar.h"
#include "ui/recorder/recording_failure_alerts.h"
#include "ui/recorder/recording_starter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFuture>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qv {
namespace {

using Button = LauncherViewModel::MainButton;

TEST(LauncherViewModel, TheLaunchTimeCheckIsDueOnceItsIntervalHasPassed) {
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    using I = UpdateCheckInterval;
    struct Case { I interval; qint64 secondsSinceLast; bool due; };
    const Case cases[] = {
        {I::EveryStartup, 0, true},      {I::EveryStartup, -3600, true}, {I::ThreeMinutes, 180, true},
        {I::ThreeMinutes, 179, false},   {I::ThreeMinutes, -10, false},  {I::SixHours, 21600, true},
        {I::TwelveHours, 43199, false},  {I::Daily, 86400, true},        {I::TwoDays, 172799, false},
        {I::TwoDays, 172800, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LauncherViewModel::isUpdateCheckDue(c.interval, now.addSecs(-c.secondsSinceLast), now), c.due)
            << int(c.interval) << " " << c.secondsSinceLast;
    // Never checked: the stored time defaults to the distant past.
    EXPECT_TRUE(LauncherViewModel::isUpdateCheckDue(I::TwoDays, SettingsKeys::lastUpdateCheckTime.defaultValue(), now));
}

TEST(LauncherViewModel, DisplayLabelsCountFromOneInListOrder) {
    DisplayState& state = DisplayState::shared();
    QList<DisplayInfo> displays(3);
    for (int index = 0; index < 3; ++index)
        displays[index].id = QStringLiteral("OUT-%1").arg(index);
    state.applyDisplays(displays);
    const QString screen = localizedText("screen");
    EXPECT_EQ(LauncherViewModel::displayLabel(displays[0]), screen + "1");
    EXPECT_EQ(LauncherViewModel::displayLabel(displays[2]), screen + "3");
    EXPECT_EQ(LauncherViewModel::displayLabel(std::nullopt), screen + "1");
    DisplayInfo unknown;
    unknown.id = "gone";
    EXPECT_EQ(LauncherViewModel::displayLabel(unknown), screen + "1");
}

class LauncherViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowRegistry::setShared(&WindowManager::shared());
        m_updateAvailable = false;
        m_backgroundChecks.clear();
        m_userChecks.clear();
        LauncherViewModel::setUpdateService({
            [this] { return m_updateAvailable; },
            [this](std::function<void()> done) { m_backgroundChecks.push_back(std::move(done)); },
            [this](std::function<void()> done) { m_userChecks.push_back(std::move(done)); },
            [this](const QString& display) { m_placedOn = display; },
            [this](QObject* context, std::function<void()> changed) {
                return QObject::connect(&m_availability, &QTimer::timeout, context, std::move(changed));
            },
        });
    }
    void TearDown() override { LauncherViewModel::setUpdateService({}); }

    bool m_updateAvailable = false;
    QTimer m_availability; // stands in for the update controller's change signal
    std::vector<std::function<void()>> m_backgroundChecks;
    std::vector<std::function<void()>> m_userChecks;
    QString m_placedOn;
};

TEST_F(LauncherViewModelTest, TheMainButtonShowsChecksThenUpdatesThenTheStart) {
    SettingsKeys::updateCheckInterval.write(UpdateCheckInterval::EveryStartup);
    LauncherViewModel model;
    EXPECT_EQ(model.mainButton().symbol, "record.circle.fill");
    EXPECT_EQ(model.mainButton().textKey, "start_recording");

    model.scheduleUpdateCheck();
    ASSERT_EQ(m_backgroundChecks.size(), 1u);
    EXPECT_FALSE(m_placedOn.isEmpty());
    EXPECT_TRUE(model.isCheckingForUpdates());
    EXPECT_TRUE(model.mainButton().progress);
    EXPECT_EQ(model.mainButton().textKey, "checking_for_updates");

    m_updateAvailable = true;
    m_backgroundChecks[0]();
    EXPECT_FALSE(model.isCheckingForUpdates());
    EXPECT_EQ(model.mainButton().symbol, "arrow.down.circle");
    EXPECT_EQ(model.mainButton().textKey, "update_required_to_continue");

    // While an update is pending the button leads to the update, not to a recording.
    model.handleMainButtonTap();
    EXPECT_EQ(m_userChecks.size(), 1u);
    EXPECT_EQ(model.recordingState(), RecordingUIState::idle);
    EXPECT_TRUE(model.mainButton().progress);
}

TEST_F(LauncherViewModelTest, TheLaunchTimeCheckRecordsItsTimeOnlyWhenDue) {
    SettingsKeys::updateCheckInterval.write(UpdateCheckInterval::ThreeMinutes);
    const QDateTime recent = QDateTime::currentDateTimeUtc().addSecs(-60);
    SettingsKeys::lastUpdateCheckTime.write(recent);
    LauncherViewModel model;
    model.scheduleUpdateCheck();
    EXPECT_TRUE(m_backgroundChecks.empty());
    EXPECT_EQ(SettingsKeys::lastUpdateCheckTime.read(), recent);

    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc().addSecs(-181));
    model.scheduleUpdateCheck();
    EXPECT_EQ(m_backgroundChecks.size(), 1u);
    EXPECT_LE(SettingsKeys::lastUpdateCheckTime.read().secsTo(QDateTime::currentDateTimeUtc()), 5);
}

TEST_F(LauncherViewModelTest, FollowsTheDeviceManagersAndTheRecordingNotifications) {
    SettingsKeys::updateCheckInterval.write(UpdateCheckInterval::TwoDays);
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    QWidget window;
    LauncherViewModel model;
    model.appear(&window);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const AudioDevice microphone{QStringLiteral("mic-1"), QStringLiteral("Microphone 1")};
    struct AudioCase { QVariantMap info; std::optional<QString> microphone; bool systemAudio; };
    const AudioCase audio[] = {
        {{{"microphone", QVariant::fromValue(microphone)}, {"isMicrophoneEnabled", true}, {"isSystemAudioEnabled", true}},
         QStringLiteral("mic-1"), true},
        {{{"microphone", QVariant::fromValue(microphone)}, {"isMicrophoneEnabled", false}}, std::nullopt, true},
        {{{"isSystemAudioEnabled", QStringLiteral("yes")}}, std::nullopt, true}, // wrong type: unchanged
        {{{"isSystemAudioEnabled", false}}, std::nullopt, false},
    };
    for (const AudioCase& c : audio) {
        center.post(NotificationName::audioDidChange, {}, c.info);
        EXPECT_EQ(model.selectedMicrophone().has_value(), c.microphone.has_value());
        if (c.microphone && model.selectedMicrophone()) {
            EXPECT_EQ(model.selectedMicrophone()->id, *c.microphone);
        }
        EXPECT_EQ(model.recordSystemAudio(), c.systemAudio);
    }
    CameraDevice camera;
    camera.id = "cam-1";
    camera.name = "Camera";
    center.post(NotificationName::cameraDidChange, {}, {{"camera", QVariant::fromValue(camera)}, {"isEnabled", true}});
    ASSERT_TRUE(model.selectedCamera());
    EXPECT_EQ(model.selectedCamera()->id, "cam-1");
    center.post(NotificationName::cameraDidChange, {}, {{"camera", QVariant::fromValue(camera)}, {"isEnabled", false}});
    EXPECT_FALSE(model.selectedCamera());

    WindowManager::shared().setAboutToRecord(true);
    center.post(NotificationName::videoEditWindowOpened);
    EXPECT_EQ(model.recordingState(), RecordingUIState::completed);
    // An update found by a check the launcher did not start shows at once.
    QSignalSpy changed(&model, &LauncherViewModel::changed);
    m_updateAvailable = true;
    m_availability.setSingleShot(true);
    m_availability.start(0);
    EXPECT_TRUE(test::waitUntil([&] { return changed.count() > 0; }));
    m_updateAvailable = false;
    EXPECT_FALSE(WindowManager::shared().isAboutToRecord());
    EXPECT_FALSE(model.devicesEnabled());
    // Nothing runs: the modes, the display and the area are the next recording's already.
    EXPECT_TRUE(model.choicesEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return model.recordingState() == RecordingUIState::idle; }));
    model.disappear();
}

TEST_F(LauncherViewModelTest, ScreenWithCameraWithoutCamerasKeepsTheModeWithoutACamera) {
    LauncherViewModel model;
    if (!CameraManager::shared().availableCameras().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    model.selectRecordingMode(LauncherViewModel::RecordingMode::portraitAndScreen);
    EXPECT_EQ(model.recordingMode(), LauncherViewModel::RecordingMode::portraitAndScreen);
    EXPECT_FALSE(model.selectedCamera());
    model.selectRecordingMode(LauncherViewModel::RecordingMode::screenOnly);
    EXPECT_EQ(model.recordingMode(), LauncherViewModel::RecordingMode::screenOnly);
}

// A click anywhere on a mode tile chooses its mode, on the title under the card as on the card;
// the titles and the toast are set in the subheadline type.
TEST_F(LauncherViewModelTest, AClickOnAModeTileOrItsTitleChoosesTheMode) {
    using Mode = LauncherViewModel::RecordingMode;
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    LauncherPanels* panels = launcher.panels();
    struct Click {
        Mode mode;
        bool onTitle;
    };
    for (const Click& click : {Click{Mode::screenOnly, true}, Click{Mode::portraitAndScreen, true},
                               Click{Mode::screenOnly, false}, Click{Mode::portraitAndScreen, false}}) {
        ModeCard* tile = panels->modeCard(click.mode);
        const QRect target = click.onTitle ? tile->titleRect() : tile->cardRect();
        ASSERT_FALSE(target.isEmpty());
        QTest::mouseClick(tile, Qt::LeftButton, {}, target.center());
        EXPECT_EQ(launcher.model().recordingMode(), click.mode) << (click.onTitle ? "title" : "card");
        EXPECT_TRUE(tile->isChecked());
    }
    const ModeCard* tile = panels->modeCard(Mode::screenOnly);
    EXPECT_EQ(tile->text(), localizedText("screen_only"));
    // The title and the toast are subheadlines.
    const int subheadline = textStyleFont(TextStyle::Subheadline).pixelSize();
    EXPECT_EQ(tile->font().pixelSize(), subheadline);
    EXPECT_GE(tile->titleRect().height(), QFontMetrics(tile->font()).height());
    EXPECT_EQ(launcher.toast()->font().pixelSize(), subheadline);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// The launcher's own menus hand the choices to the device managers and the settings; the
// launcher shows them once the managers report back.
TEST_F(LauncherViewModelTest, TheLaunchersMenusDriveTheDeviceManagers) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    AudioManager::shared().setSystemAudioEnabled(false);
    SettingsKeys::resolution.write(Resolution::Original);
    LauncherWindow launcher;
    launcher.show();
    launcher.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&launcher));
    LauncherPanels* panels = launcher.panels();

    QComboBox* systemAudio = panels->systemAudioMenu();
    systemAudio->setFocus();
    QTest::keyClick(systemAudio, Qt::Key_Down);
    EXPECT_TRUE(AudioManager::shared().isSystemAudioEnabled());
    EXPECT_TRUE(UserDefaults::value(AudioSettingsKey::isSystemAudioEnabled).toBool());
    EXPECT_TRUE(launcher.model().recordSystemAudio());
    EXPECT_EQ(systemAudio->currentIndex(), 1);
    EXPECT_EQ(panels->systemAudioTile()->inputs().symbolName, "speaker.wave.3.fill");

    QComboBox* resolution = panels->resolutionMenu();
    resolution->setFocus();
    QTest::keyClick(resolution, Qt::Key_Down);
    EXPECT_EQ(SettingsKeys::resolution.read(), Resolution::Res720p);

    // Without a camera the camera menu offers only "no camera"; choosing it keeps the camera off.
    QComboBox* camera = panels->cameraMenu();
    EXPECT_EQ(camera->count(), CameraManager::shared().availableCameras().size() + 1);
    EXPECT_EQ(camera->itemText(0), localizedText("camera_disabled"));
    EXPECT_EQ(panels->cameraTileSymbol(), CameraManager::shared().isCameraEnabled() ? "video.fill" : "video.slash.fill");

    // Every device menu but the resolution's is closed while a start is under way.
    NotificationCenter::defaultCenter().post(NotificationName::videoEditWindowOpened);
    EXPECT_FALSE(camera->isEnabled());
    EXPECT_FALSE(panels->microphoneMenu()->isEnabled());
    EXPECT_FALSE(systemAudio->isEnabled());
    EXPECT_TRUE(resolution->isEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return systemAudio->isEnabled(); }));
    AudioManager::shared().setSystemAudioEnabled(false);
}

// The toast names the display the launcher moved to as the display menu does, in every language.
TEST_F(LauncherViewModelTest, MovingTheLauncherToAnotherDisplayShowsTheToast) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto selected = [&] {
        const std::optional<DisplayInfo> display = DisplayState::shared().selectedDisplay();
        return display && display->id == screen->name();
    };
    for (const QString& table : LocalizationTables::tableNames()) {
        SCOPED_TRACE(table.toStdString());
        LocalizationTables language;
        language.setTableName(table);
        QCoreApplication::installTranslator(&language);
        const auto removeLanguage = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&language);
            QCoreApplication::processEvents();
        });
        QCoreApplication::processEvents();
        launcher.model().handleScreenChange(screen);
        ASSERT_TRUE(test::waitUntil(selected));
        ASSERT_TRUE(test::waitUntil([&] { return launcher.toast()->isVisible(); }));
        QMenu* menu = launcher.panels()->displayMenuButton()->menu();
        const int index = int(DisplayState::shared().availableDisplays().indexOf(*DisplayState::shared().selectedDisplay()));
        ASSERT_TRUE(index >= 0 && index < menu->actions().size());
        const QString menuName = menu->actions().at(index)->text();
        EXPECT_TRUE(menuName.startsWith(language.text(QStringLiteral("screen")))) << menuName.toStdString();
        EXPECT_EQ(launcher.panels()->displayMenuButton()->text(), menuName);
        EXPECT_EQ(launcher.toast()->text(), localizedFormat("recording_screen_message", {menuName}));
        EXPECT_TRUE(test::waitUntil([&] { return !launcher.toast()->isVisible(); }));
    }
}

// A display the refreshed list lacks still gets its toast, by the screen's name, and the choice
// stays the refresh's; a move follows only its own refresh, not a later change of the list.
TEST_F(LauncherViewModelTest, AMoveFollowsItsOwnRefreshOnly) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    DisplayState& displays = DisplayState::shared();
    const auto refreshed = [&] {
        QFuture<void> done = displays.refreshDisplays();
        return test::waitUntil([&] { return done.isFinished(); });
    };
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    // The launcher's own refresh is in first.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(test::milliseconds(test::busyMachineTimeout)));
    QCoreApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    const auto restore = qScopeGuard([&] {
        displays.setXDisplay({});
        refreshed();
    });
    QSignalSpy toasts(&launcher.model(), &LauncherViewModel::toastRequested);

    displays.applyDisplays({});
    // No server: the list cannot be read. Its local socket only: ":4999" would go on to a TCP
    // connection to localhost, through a host name lookup, which may wait on a machine's resolver.
    displays.setXDisplay(QStringLiteral("unix/:4999"));
    launcher.model().handleScreenChange(screen);
    ASSERT_TRUE(test::waitUntil([&] { return toasts.count() == 1; }));
    EXPECT_EQ(toasts.last().at(0).toString(), localizedFormat("recording_screen_message", {screen->name()}));
    EXPECT_FALSE(displays.selectedDisplay());

    displays.setXDisplay({});
    ASSERT_TRUE(refreshed());
    const QList<DisplayInfo> listed = displays.availableDisplays();
    ASSERT_FALSE(listed.isEmpty());
    launcher.model().handleScreenChange(screen);
    EXPECT_EQ(toasts.count(), 2);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(test::milliseconds(test::busyMachineTimeout)));
    QCoreApplication::processEvents();
    EXPECT_EQ(toasts.count(), 2);
    // The list changes afterwards, with another display as the main one: the refresh's choice holds.
    DisplayInfo other = listed.first();
    other.id = QStringLiteral("elsewhere");
    other.isMain = true;
    QList<DisplayInfo> changed;
    for (DisplayInfo display : listed) {
        display.isMain = false;
        changed << display;
    }
    changed << other;
    displays.applyDisplays(changed);
    QCoreApplication::processEvents();
    ASSERT_TRUE(displays.selectedDisplay());
    EXPECT_EQ(displays.selectedDisplay()->id, QStringLiteral("elsewhere"));
}

// The toast moves in from the top edge while it fades in, eased in and out over 0.35 s, and
// leaves the same way.
TEST_F(LauncherViewModelTest, TheToastMovesInFromTheTopEdgeAndLeavesTheSameWay) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    ToastView& toast = *launcher.toast();
    toast.showMessage(QStringLiteral("Recording on screen 2"));
    QVariantAnimation& motion = toast.motion();
    ASSERT_EQ(motion.state(), QAbstractAnimation::Running);
    motion.pause(); // sampled on its own clock
    const int hidden = -toast.height();
    struct Sample {
        int time;
        double progress; // of the ease-in-out curve at that time
    };
    const Sample samples[] = {{0, 0.0}, {ToastView::motionMilliseconds / 4, 0.1292}, {ToastView::motionMilliseconds / 2, 0.5},
                              {ToastView::motionMilliseconds * 3 / 4, 0.8708}, {ToastView::motionMilliseconds, 1.0}};
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.time);
        motion.setCurrentTime(sample.time);
        EXPECT_NEAR(toast.opacity(), sample.progress, 0.003);
        EXPECT_NEAR(toast.y(), hidden + (ToastView::topPadding - hidden) * sample.progress, 1.0);
        EXPECT_EQ(toast.x(), (launcher.width() - toast.width()) / 2);
    }
    EXPECT_TRUE(toast.isVisible());

    toast.dismiss();
    ASSERT_EQ(motion.direction(), QAbstractAnimation::Backward);
    motion.pause();
    for (auto sample = std::rbegin(samples); sample != std::rend(samples); ++sample) {
        SCOPED_TRACE(sample->time);
        EXPECT_TRUE(toast.isVisible());
        motion.setCurrentTime(sample->time);
        EXPECT_NEAR(toast.opacity(), sample->progress, 0.003);
        EXPECT_NEAR(toast.y(), hidden + (ToastView::topPadding - hidden) * sample->progress, 1.0);
    }
    EXPECT_FALSE(toast.isVisible()); // gone once above the top edge
}

// The header's development label follows developer mode as it is switched, with the launcher open.
TEST_F(LauncherViewModelTest, TheDevelopmentLabelFollowsDeveloperModeAtOnce) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    SettingsKeys::isDev.reset();
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    EXPECT_FALSE(launcher.developmentLabel()->isVisible());
    for (const bool on : {true, false}) {
        SettingsKeys::isDev.write(on);
        NotificationCenter::defaultCenter().post(NotificationName::developerModeDidChange);
        EXPECT_EQ(launcher.developmentLabel()->isVisible(), on);
    }
    SettingsKeys::isDev.reset();
}

TEST(RecordingAlerts, AMicrophoneThatFailsDuringARecordingIsReportedWithTheWayToTheSoundSettings) {
    RecordingAlerts alerts(RecordEngine::shared(), RecordingStarter::shared());
    emit RecordEngine::shared().sourceFailed(QStringLiteral("camera"), recordError(RecordError::invalidDevice, QStringLiteral("gone")));
    EXPECT_FALSE(alerts.microphoneAlert());
    emit RecordEngine::shared().sourceFailed(QStringLiteral("microphone"), recordError(RecordError::deviceAccessDenied, QStringLiteral("cannot be opened")));
    ASSERT_TRUE(alerts.microphoneAlert());
    QMessageBox* box = alerts.microphoneAlert();
    EXPECT_EQ(box->text(), localizedText("permission_request"));
    EXPECT_EQ(box->informativeText(), "Quorvex" + localizedText("permission_request_message"));
    EXPECT_EQ(box->buttons().size(), 2);
    // A second failure while it is shown does not stack another alert.
    emit RecordEngine::shared().sourceFailed(QStringLiteral("microphone"), recordError(RecordError::deviceAccessDenied, QStringLiteral("again")));
    EXPECT_EQ(alerts.microphoneAlert(), box);
    // It blocks no window: the control bar's Stop stays at hand.
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    box->close();
    QTest::qWait(0);

    // Titled for what happened: a permission only when access was refused.
    struct Title {
        Error error;
        const char* key;
    };
    const Title titles[] = {
        {recordError(RecordError::deviceAccessDenied, QStringLiteral("refused")), "permission_request"},
        {Error{QStringLiteral("PulseAudio"), int(AudioErrorCode::accessDenied), QStringLiteral("refused")}, "permission_request"},
        {recordError(RecordError::invalidDevice, QStringLiteral("unplugged")), "recording_source_failed_title"},
        {Error{QStringLiteral("PulseAudio"), int(AudioErrorCode::failed), QStringLiteral("source gone")}, "recording_source_failed_title"},
    };
    for (const Title& title : titles) {
        emit RecordEngine::shared().sourceFailed(QStringLiteral("microphone"), title.error);
        ASSERT_TRUE(alerts.microphoneAlert());
        EXPECT_EQ(alerts.microphoneAlert()->text(), localizedText(title.key)) << title.error.message.toStdString();
        alerts.microphoneAlert()->close();
        QTest::qWait(0);
    }

    // It speaks of the microphone, not of the screen-recording and accessibility access, and of
    // the recording going on, in every language.
    struct Case {
        const char* table;
        const char* microphone;
        const char* goesOn;
        const char* notAbout;
    };
    const Case cases[] = {{"en", "microphone", "goes on", "screen recording"},
                          {"zh-Hans", "麦克风", "录制将继续", "屏幕录制"},
                          {"zh-Hant", "麥克風", "錄製將繼續", "螢幕錄製"}};
    for (const Case& language : cases) {
        LocalizationTables tables;
        tables.setTableName(QString::fromLatin1(language.table));
        QCoreApplication::installTranslator(&tables);
        emit RecordEngine::shared().sourceFailed(QStringLiteral("microphone"), recordError(RecordError::deviceAccessDenied, QStringLiteral("cannot be opened")));
        ASSERT_TRUE(alerts.microphoneAlert());
        const QString shown = alerts.microphoneAlert()->informativeText();
        EXPECT_TRUE(shown.startsWith("Quorvex")) << language.table;
        EXPECT_TRUE(shown.contains(QString::fromUtf8(language.microphone), Qt::CaseInsensitive)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(language.goesOn))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QString::fromUtf8(language.notAbout), Qt::CaseInsensitive)) << shown.toStdString();
        alerts.microphoneAlert()->close();
        QTest::qWait(0);
        QCoreApplication::removeTranslator(&tables);
    }
}

// The places the recording alerts offer to open, the sound settings of the microphone alert and
// the recording folder of the storage warning, open with what the desktop has; where it has
// nothing, an alert says so (with the folder's path to copy), blocking none of the recorder.
TEST(RecordingAlerts, WhatTheAlertsOfferToOpenOpensOrTheUserIsTold) {
    RecordingAlerts alerts(RecordEngine::shared(), RecordingStarter::shared());
    const QString folder = FilePathManager::shared().recordingRootDirectory();
    const auto openSoundSettings = [&] {
        emit RecordEngine::shared().sourceFailed(QStringLiteral("microphone"), recordError(RecordError::invalidDevice, QStringLiteral("unplugged")));
        QAbstractButton* settings = nullptr;
        if (alerts.microphoneAlert())
            for (QAbstractButton* button : alerts.microphoneAlert()->buttons())
                if (button->text() == localizedText("open_settings"))
                    settings = button;
        if (settings)
            settings->click();
        return settings != nullptr;
    };
    const auto openFolder = [] {
        RecordEngine::shared().answerStorageWarning(RecordEngine::StorageWarningAnswer::openDirectory);
        return true;
    };
    struct Case {
        const char* name;
        std::function<bool()> ask;
        const char* program;
        QString called;
        const char* title;
        QString shown;
    };
    const Case cases[] = {
        {"the sound settings", openSoundSettings, "pavucontrol", QStringLiteral("pavucontrol --tab=4"),
         "sound_settings_not_opened_title", localizedText("sound_settings_not_opened_message")},
        {"the recording folder", openFolder, "gio", QStringLiteral("gio open ") + folder, "location_not_opened_title",
         localizedText("location_not_opened_message") + QStringLiteral("\n\n") + QDir::toNativeSeparators(folder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            test::FakePrograms programs;
            programs.add(QString::fromLatin1(c.program), 0);
            ASSERT_TRUE(c.ask());
            ASSERT_TRUE(test::waitUntil([&] { return !programs.calls().isEmpty(); }));
            EXPECT_EQ(programs.calls(), QStringList{c.called});
            QTest::qWait(300);
            EXPECT_FALSE(alerts.notOpenedAlert());
        }
        test::FakePrograms nothing;
        ASSERT_TRUE(c.ask());
        ASSERT_TRUE(test::waitUntil([&] { return alerts.notOpenedAlert() != nullptr; }));
        QMessageBox* told = alerts.notOpenedAlert();
        EXPECT_EQ(told->text(), localizedText(c.title));
        // The path may break anywhere inside the note; it reads as it is.
        EXPECT_EQ(told->informativeText().remove(QChar(0x200B)), c.shown);
        EXPECT_EQ(told->windowModality(), Qt::NonModal);
        // Escape closes it, beside Copy Path too.
        QPointer<QMessageBox> closing = told;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent escape(type, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(told, &escape);
        }
        EXPECT_TRUE(test::waitUntil([&] { return !closing || !closing->isVisible(); })) << "Escape left the note open";
        if (closing)
            closing->close();
        QTest::qWait(0);
    }
}

// The header's globe opens the web site with what the desktop has; on a desktop without a browser
// the user is told, with the address to copy, rather than nothing happening.
TEST(RecorderTexts, TheGlobeOpensTheWebSiteOrTellsItsAddress) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    LauncherWindow launcher;
    const auto noteOf = [&] { return launcher.findChild<QMessageBox*>(QStringLiteral("notOpenedAlert")); };
    QString address;
    {
        test::FakePrograms programs;
        programs.add(QStringLiteral("xdg-open"), 0);
        launcher.webButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !programs.calls().isEmpty(); }));
        const QStringList called = programs.calls();
        ASSERT_EQ(called.size(), 1);
        ASSERT_TRUE(called.first().startsWith(QStringLiteral("xdg-open https://"))) << called.first().toStdString();
        EXPECT_TRUE(called.first().endsWith(QStringLiteral("/zh"))) << called.first().toStdString();
        address = called.first().mid(QStringLiteral("xdg-open ").size());
        QTest::qWait(300);
        EXPECT_FALSE(noteOf());
    }
    test::FakePrograms nothing;
    launcher.webButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return noteOf() != nullptr; }));
    EXPECT_EQ(noteOf()->text(), localizedText("address_not_opened_title"));
    const QString shown = noteOf()->informativeText().remove(QChar(0x200B));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\n\n") + address)) << shown.toStdString();
    noteOf()->close();
}

// "Open Folder" before the first recording: the recording folder is made, with the folders above
// it, and opened. One that cannot be made (a file stands where a folder should) is told as a place
// that is not there, not as a desktop without a file manager, and no program is asked.
TEST(RecordingAlerts, TheRecordingFolderIsMadeBeforeItOpensOrTheUserIsToldItIsNotThere) {
    RecordingAlerts alerts(RecordEngine::shared(), RecordingStarter::shared());
    QTemporaryDir home;
    QFile blocking(home.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    const auto restore = qScopeGuard([] { ProjectSettingsKeys::customRecordingDirectory.reset(); });
    struct Case {
        const char* name;
        QString folder;
        bool made;
    };
    const Case cases[] = {
        {"a fresh install", home.filePath(QStringLiteral("Documents/Quorvex")), true},
        {"a file in the way", home.filePath(QStringLiteral("a file/Quorvex")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectSettingsKeys::customRecordingDirectory.write(c.folder);
        ASSERT_EQ(FilePathManager::shared().recordingRootDirectory(), c.folder);
        test::FakePrograms programs;
        programs.add(QStringLiteral("xdg-open"), 0);
        RecordEngine::shared().answerStorageWarning(RecordEngine::StorageWarningAnswer::openDirectory);
        if (c.made) {
            ASSERT_TRUE(test::waitUntil([&] { return !programs.calls().isEmpty(); }));
            EXPECT_TRUE(QFileInfo(c.folder).isDir());
            EXPECT_EQ(programs.calls(), QStringList{QStringLiteral("xdg-open ") + c.folder});
            QTest::qWait(300);
            EXPECT_FALSE(alerts.notOpenedAlert());
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] { return alerts.notOpenedAlert() != nullptr; }));
        QMessageBox* told = alerts.notOpenedAlert();
        EXPECT_EQ(told->text(), localizedText("location_missing_title"));
        EXPECT_EQ(told->informativeText().remove(QChar(0x200B)),
                  localizedText("location_missing_message") + QStringLiteral("\n\n") + QDir::toNativeSeparators(c.folder));
        EXPECT_TRUE(programs.calls().isEmpty()) << programs.calls().join('\n').toStdString();
        told->close();
        QTest::qWait(0);
    }
}

// A failure with no recording after it was a start that failed; one the stop follows kept what
// was recorded until then, which the alert names from what the engine says of each part.
TEST(RecordingFailureAlerts, TellWhetherAFailedRecordingKeptAnything) {
    LocalizationTables english;
    QCoreApplication::installTranslator(&english);
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
    RecordingFailureAlerts alerts(RecordEngine::shared());
    ASSERT_EQ(RecordEngine::shared().state(), RecordEngine::State::idle);
    emit RecordEngine::shared().recordingFailed(Error{QString::fromLatin1(displayErrorDomain), int(DisplayError::displayNotFound),
                                                      QStringLiteral("no display :0.7")});
    ASSERT_TRUE(test::waitUntil([&] { return alerts.alerts().size() == 1; }));
    QMessageBox* failedStart = alerts.alerts().first();
    EXPECT_EQ(failedStart->text(), localizedText("recording_start_failed_title"));
    EXPECT_TRUE(failedStart->informativeText().contains(localizedText("recording_nothing_recorded")));
    EXPECT_TRUE(failedStart->informativeText().contains("cannot be found"));
    EXPECT_FALSE(failedStart->informativeText().contains(":0.7"));
    failedStart->close();
    QTest::qWait(0);

    QTemporaryDir project;
    const Error encoder = mediaError(MediaErrorCode::encoderFailure, QStringLiteral("h264 refused the frame"));
    emit RecordEngine::shared().recordingFailed(encoder);
    emit RecordEngine::shared().recordingFinished(
        project.path(), {encoder, Error{QStringLiteral("File"), 1, QStringLiteral("Cannot write mouse.json: No space")}},
        {{RecordingSource::screen, true, std::nullopt}, {RecordingSource::microphone, true, std::nullopt}});
    QTest::qWait(50);
    ASSERT_EQ(alerts.alerts().size(), 1);
    QMessageBox* stopped = alerts.alerts().first();
    EXPECT_EQ(stopped->text(), localizedText("recording_stopped_title"));
    const QString shown = stopped->informativeText();
    EXPECT_TRUE(shown.contains(localizedText("recorded_part_screen") + localizedText("list_last_separator") +
                               localizedText("recorded_part_microphone")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(localizedText("recorded_part_camera")));
    EXPECT_TRUE(shown.contains(localizedText("recording_reason_encoder_failed")) &&
                shown.contains(localizedText("recording_reason_write_failed")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains("h264") || shown.contains("mouse.json")) << shown.toStdString();
    stopped->close();
    QTest::qWait(0);
}

// The finished recording's alert: the parts kept in one sentence, then each cause of loss with the
// parts lost to it, never a cause that blames a source for what a stop or a full disk did; a loss
// told while recording brings no alert of its own.
TEST(RecordingFailureAlerts, NameEachLostPartWithItsOwnCause) {
    LocalizationTables english;
    QCoreApplication::installTranslator(&english);
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
    RecordingFailureAlerts alerts(RecordEngine::shared());
    ASSERT_EQ(RecordEngine::shared().state(), RecordEngine::State::idle);
    const Error diskFull = mediaError(MediaErrorCode::diskFull, QStringLiteral("Cannot write recorded_output.mp4: No space"));
    const Error nothing = mediaError(MediaErrorCode::nothingWritten, QStringLiteral("Nothing was written"));
    const Error outputGone{QStringLiteral("AudioCapture"), int(AudioErrorCode::outputGone),
                           QStringLiteral("sink.monitor stopped")};
    const Error micGone{QStringLiteral("AudioCapture"), int(AudioErrorCode::deviceGone), QStringLiteral("usb-mic stopped")};
    const auto kept = [](RecordingSource source) { return RecordedPart{source, true, std::nullopt}; };
    const auto lost = [](RecordingSource source, const Error& cause) { return RecordedPart{source, false, cause}; };
    const auto text = [](const char* key) { return localizedText(key); };
    const auto lostTo = [&](const QString& parts, const char* cause) {
        return localizedFormat("recording_parts_lost", {parts, text(cause)});
    };
    const QString screenAndInput = text("recorded_part_screen") + text("list_last_separator") + text("recorded_part_input");
    struct Case {
        const char* name;
        std::optional<Error> stoppedBy;
        QList<std::pair<RecordingSource, Error>> toldWhileRecording;
        QList<RecordedPart> parts;
        QStringList said; // empty: no alert
    };
    const Case cases[] = {
        {"stopped before any sound arrived", std::nullopt, {},
         {kept(RecordingSource::screen), lost(RecordingSource::systemAudio, nothing), kept(RecordingSource::mouse)},
         {localizedFormat("recording_saved_parts", {screenAndInput}),
          lostTo(text("recorded_part_system_audio"), "recording_reason_no_sound_before_stop")}},
        {"the camera gave no picture before the stop", std::nullopt, {},
         {kept(RecordingSource::screen), lost(RecordingSource::camera, nothing)},
         {localizedFormat("recording_saved_parts", {text("recorded_part_screen")}),
          lostTo(text("recorded_part_camera"), "recording_reason_no_picture_before_stop")}},
        {"two sounds lost to a full disk", diskFull, {},
         {kept(RecordingSource::screen), lost(RecordingSource::microphone, diskFull), lost(RecordingSource::systemAudio, diskFull),
          kept(RecordingSource::mouse)},
         {text("recording_error_stopped"), localizedFormat("recording_kept_parts", {screenAndInput}),
          lostTo(text("recorded_part_microphone") + text("list_last_separator") + text("recorded_part_system_audio"),
                 "recording_disk_full"),
          text("recording_disk_full")}},
        {"each loss with its own cause", diskFull, {{RecordingSource::microphone, micGone}},
         {kept(RecordingSource::screen), lost(RecordingSource::microphone, micGone), lost(RecordingSource::systemAudio, diskFull)},
         {text("recording_error_stopped"), localizedFormat("recording_kept_parts", {text("recorded_part_screen")}),
          lostTo(text("recorded_part_microphone"), "recording_reason_device_gone"),
          lostTo(text("recorded_part_system_audio"), "recording_disk_full"), text("recording_disk_full")}},
        {"a loss told while recording", std::nullopt, {{RecordingSource::systemAudio, outputGone}},
         {kept(RecordingSource::screen), lost(RecordingSource::systemAudio, outputGone)}, {}},
        {"everything kept", std::nullopt, {}, {kept(RecordingSource::screen), kept(RecordingSource::systemAudio)}, {}},
    };
    QTemporaryDir project;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [source, error] : c.toldWhileRecording)
            emit RecordEngine::shared().sourceFailed(recordingSourceName(source), error);
        for (QMessageBox* told : alerts.alerts())
            told->close();
        ASSERT_TRUE(test::waitUntil([&] { return alerts.alerts().isEmpty(); }));
        if (c.stoppedBy)
            emit RecordEngine::shared().recordingFailed(*c.stoppedBy);
        emit RecordEngine::shared().recordingFinished(project.path(), c.stoppedBy ? QList<Error>{*c.stoppedBy} : QList<Error>{},
                                                      c.parts);
        QTest::qWait(50);
        if (c.said.isEmpty()) {
            EXPECT_TRUE(alerts.alerts().isEmpty());
            continue;
        }
        ASSERT_EQ(alerts.alerts().size(), 1);
        QMessageBox* alert = alerts.alerts().first();
        EXPECT_EQ(alert->text(), text(c.stoppedBy ? "recording_stopped_title" : "recording_problems_title"));
        EXPECT_EQ(alert->informativeText(), c.said.join(QStringLiteral("\n\n")));
        alert->close();
        ASSERT_TRUE(test::waitUntil([&] { return alerts.alerts().isEmpty(); }));
    }
}

// Every kind of failure reads in the chosen language in each alert that can show it: the reason
// of its kind, never the engine's English message (which goes to the log).
TEST(RecordingFailureAlerts, TellEachKindOfFailureInTheChosenLanguage) {
    struct Kind {
        Error error;
        const char* reason;
        QStringList arguments = {}; // of a reason that is a format
    };
    const QString folder = QDir::toNativeSeparators(FilePathManager::shared().recordingRootDirectory());
    const Kind kinds[] = {
        {recordError(RecordError::setupFailed, "the recorded region is unknown"), "recording_reason_setup_failed"},
        {recordError(RecordError::deviceAccessDenied, "Cannot open /dev/video0: Device or resource busy"),
         "recording_reason_access_denied"},
        {recordError(RecordError::invalidDevice, "the camera Camera is gone"), "recording_reason_device_gone"},
        {recordError(RecordError::configurationFailed, "no YUYV 1280x720"), "recording_reason_format_refused"},
        {recordError(RecordError::writingFailed, "the camera writer refused the frame"), "recording_reason_write_failed"},
        {recordError(RecordError::synchronizationFailed, "the screen capture delivered no picture"),
         "recording_reason_nothing_arrived"},
        {mediaError(MediaErrorCode::diskFull, "No space left on device"), "recording_disk_full"},
        {mediaError(MediaErrorCode::writeFailed, "Cannot rename recorded_output.mp4"), "recording_reason_write_failed"},
        {mediaError(MediaErrorCode::readOnly, "Cannot write to recorded_output.mp4: Read-only file system"),
         "recording_reason_read_only"},
        {mediaError(MediaErrorCode::accessDenied, "Cannot create recorded_output.mp4: Permission denied"),
         "recording_reason_write_not_permitted"},
        {mediaError(MediaErrorCode::encoderFailure, "libx264 cannot be opened"), "recording_reason_encoder_failed"},
        {mediaError(MediaErrorCode::invalidArgument, "odd width 1081"), "recording_reason_encoder_failed"},
        {mediaError(MediaErrorCode::nothingWritten, "recorded_output_mic.m4a holds no sample"),
         "recording_reason_nothing_arrived"},
        {Error{"PulseAudio", int(AudioErrorCode::accessDenied), "Access denied"}, "recording_reason_access_denied"},
        {Error{QString::fromLatin1(displayErrorDomain), int(DisplayError::displayNotFound), "Display lost"},
         "recording_reason_display_not_found"},
        {Error{QString::fromLatin1(displayErrorDomain), int(DisplayError::areaTooSmall), "The area to record is too small"},
         "recording_reason_area_too_small"},
        {Error{"File", 1, "Cannot write mouse.json: Read-only file system"}, "recording_reason_write_failed"},
        {Error{"X11", 8, "BadMatch (invalid parameter attributes)"}, "failure_reason_unknown"},
        {Error{screenCaptureErrorDomain, int(ScreenCaptureError::regionLeftScreen),
               "The captured region [980,100 240x160] left the screen, now 800x600"},
         "recording_reason_region_left_screen"},
        {Error{screenCaptureErrorDomain, int(ScreenCaptureError::regionLeftScreen),
               "The captured region [980,100 240x160] can no longer be read (X error 8)"},
         "recording_reason_region_left_screen"},
        {Error{screenCaptureErrorDomain, int(ScreenCaptureError::displayLost), "Lost the connection to the X display :7"},
         "recording_reason_display_lost"},
        {Error{screenCaptureErrorDomain, int(ScreenCaptureError::failed), "Unsupported frame rate 0"}, "failure_reason_unknown"},
        {Error{"AudioCapture", int(AudioErrorCode::outputGone), "The audio device sink.monitor stopped: Entity killed"},
         "recording_reason_sound_output_gone"},
        {Error{"AudioCapture", int(AudioErrorCode::deviceGone), "The audio device usb-mic stopped: Entity killed"},
         "recording_reason_device_gone"},
        {Error{"ProjectManager", int(ProjectCreateError::folderNotWritable), "Cannot create folder /x/projects: Permission denied"},
         "recording_reason_folder_not_writable", {folder}},
    };
    RecordingFailureAlerts alerts(RecordEngine::shared());
    ASSERT_EQ(RecordEngine::shared().state(), RecordEngine::State::idle);
    QTemporaryDir project;
    const RecordedPart screenKept{RecordingSource::screen, true, std::nullopt};
    // Each alert that tells a failure, made to show the error.
    const std::pair<const char*, std::function<void(const Error&)>> showing[] = {
        {"a source that drops out",
         [](const Error& error) { emit RecordEngine::shared().sourceFailed(QStringLiteral("camera"), error); }},
        {"a start that failed", [](const Error& error) { emit RecordEngine::shared().recordingFailed(error); }},
        {"a recording stopped by it",
         [&](const Error& error) {
             emit RecordEngine::shared().recordingFailed(error);
             emit RecordEngine::shared().recordingFinished(project.path(), {error}, {screenKept});
         }},
        {"a problem of a finished recording",
         [&](const Error& error) { emit RecordEngine::shared().recordingFinished(project.path(), {error}, {screenKept}); }},
    };
    for (const char* table : {"en", "zh-Hans", "zh-Hant"}) {
        LocalizationTables tables;
        tables.setTableName(QString::fromLatin1(table));
        QCoreApplication::installTranslator(&tables);
        for (const auto& [alert, show] : showing) {
            for (const Kind& kind : kinds) {
                SCOPED_TRACE(std::string(table) + ", " + alert + ": " + kind.error.message.toStdString());
                show(kind.error);
                ASSERT_TRUE(test::waitUntil([&] { return alerts.alerts().size() == 1; }));
                QMessageBox* box = alerts.alerts().first();
                const QString reason = kind.arguments.isEmpty() ? tables.text(QString::fromLatin1(kind.reason))
                                                                : localizedFormat(kind.reason, kind.arguments);
                ASSERT_FALSE(reason.isEmpty());
                EXPECT_TRUE(box->informativeText().contains(reason)) << box->informativeText().toStdString();
                EXPECT_FALSE(box->informativeText().contains(kind.error.message)) << box->informativeText().toStdString();
                QString shown = box->windowTitle() + '\n' + box->text() + '\n' + box->informativeText();
                for (QAbstractButton* button : box->buttons())
                    shown += '\n' + button->text();
                if (QString::fromLatin1(table) != LocalizationTables::english) {
                    EXPECT_TRUE(test::latinWords(shown, kind.arguments + QStringList{QStringLiteral("Quorvex")}).isEmpty())
                        << shown.toStdString();
                }
                box->close();
                ASSERT_TRUE(test::waitUntil([&] { return alerts.alerts().isEmpty(); }));
            }
        }
        QCoreApplication::removeTranslator(&tables);
    }
}


} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(AreaSelectionWindow, StartsCentredRemembersPerDisplayAndFitsTypedSizes) {
    WindowRegistry::setShared(&WindowManager::shared());
    UserDefaults::removeValue(QStringLiteral("savedArea"));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSizeF display(screen->geometry().size());
    AreaSelectionWindow* overlay = showAreaSelection(screen, QSizeF(600, 450));
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    const QRectF centred((display.width() - 600) / 2, (display.height() - 450) / 2, 600, 450);
    ASSERT_TRUE(overlay->selection());
    EXPECT_EQ(*overlay->selection(), centred);
    EXPECT_EQ(AreaSelectionWindow::selectedArea(), centred);
    AreaControlBar* bar = overlay->controlBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->widthField()->text(), "600");
    EXPECT_EQ(bar->heightField()->text(), "450");
    EXPECT_EQ(WindowManager::shared().window(WindowRegistry::areaSelectorPanel), bar);

    // A click outside changes nothing but remembers the rectangle for the display.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(*overlay->selection(), centred);
    EXPECT_EQ(AreaSelectionWindow::savedArea(screen->name()), centred);

    // A typed width larger than the display is cut to what fits right of the rectangle.
    bar->widthField()->setText("5000");
    bar->widthChanged();
    EXPECT_EQ(overlay->selection()->width(), display.width() - centred.x());
    EXPECT_EQ(bar->widthField()->text(), QString::number(int(display.width() - centred.x())));

    // A new selection on the display starts from the remembered rectangle; a damaged entry is ignored.
    const QRectF remembered(10, 20, 300, 200);
    AreaSelectionWindow::saveArea(screen->name(), remembered);
    overlay = showAreaSelection(screen, QSizeF(600, 450));
    EXPECT_EQ(*overlay->selection(), remembered);
    UserDefaults::setValue(QStringLiteral("savedArea"),
                           QVariantMap{{screen->name(), QVariantMap{{"x", "left"}, {"y", 1}, {"width", 2}, {"height", 3}}}});
    overlay = showAreaSelection(screen, QSizeF(600, 450));
    EXPECT_EQ(*overlay->selection(), centred);
    EXPECT_EQ(WindowManager::shared().window(WindowRegistry::areaSelection), overlay);

    // Escape outside a recording closes both windows and is no longer about to record.
    WindowManager::shared().setAboutToRecord(true);
    overlay->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(overlay));
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([] { return !WindowManager::shared().window(WindowRegistry::areaSelection); }));
    EXPECT_FALSE(WindowManager::shared().window(WindowRegistry::areaSelectorPanel));
    EXPECT_FALSE(WindowManager::shared().isAboutToRecord());
    for (const QString& id : WindowManager::shared().identifiers())
        WindowManager::shared().closeWindow(id);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// Every visible text follows a change of the in-app language at once.
TEST(RecorderTexts, FollowTheLanguageLive) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    LauncherWindow launcher;
    AreaControlBar areaBar(600, 450);
    RecordingControlBar bar("00:00:00", RecordEngine::shared());
    LocalizationTables english;
    const QString start = english.text(QStringLiteral("start_recording"));
    ASSERT_FALSE(start.isEmpty());
    ASSERT_NE(launcher.mainButton()->text(), start);
    QCoreApplication::installTranslator(&english);
    QCoreApplication::processEvents();
    EXPECT_EQ(launcher.mainButton()->text(), start);
    EXPECT_EQ(areaBar.recordButton()->text(), start);
    EXPECT_EQ(bar.stopButton()->text(), english.text(QStringLiteral("stop")));
    EXPECT_EQ(launcher.panels()->cameraMenu()->itemText(0), english.text(QStringLiteral("camera_disabled")));
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::processEvents();
    EXPECT_EQ(launcher.mainButton()->text(), "start_recording");
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// The display menu's label reads in the headline style of the heading beside it.
TEST(RecorderTexts, TheDisplayMenuReadsLikeTheHeadingBesideIt) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    QLabel* heading = nullptr;
    for (QLabel* label : launcher.findChildren<QLabel*>())
        if (label->text() == localizedText("screen_selection"))
            heading = label;
    ASSERT_TRUE(heading);
    const QFontInfo beside(heading->font());
    const QFontInfo menu(launcher.panels()->displayMenuButton()->font());
    EXPECT_EQ(menu.pixelSize(), beside.pixelSize());
    EXPECT_EQ(menu.weight(), beside.weight());
}

// The display's label ends where its box's trailing padding begins, however long it reads.
TEST(RecorderTexts, TheDisplayMenuLabelStandsAtTheTrailingEdgeOfItsBox) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    for (const char* table : {"en", "zh-Hans"}) {
        SCOPED_TRACE(table);
        LocalizationTables language;
        language.setTableName(QString::fromLatin1(table));
        QCoreApplication::installTranslator(&language);
        const auto removeLanguage = qScopeGuard([&] { QCoreApplication::removeTranslator(&language); });
        LauncherWindow launcher;
        launcher.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
        DisplayMenuButton* button = launcher.panels()->displayMenuButton();
        const int width = QFontMetrics(button->font()).horizontalAdvance(button->text());
        const int box = std::max(DisplayMenuButton::boxWidth, width);
        EXPECT_EQ(button->width(), box);
        // The box stands at the row's trailing edge, under the panels' margin.
        EXPECT_EQ(button->mapTo(launcher.panels(), QPoint(button->width(), 0)).x(), launcher.panels()->width() - 16);
        // The drawn text: the columns with ink, far darker than the faint grey box.
        const QImage picture = test::grabbed(*button);
        const qreal ratio = picture.devicePixelRatio();
        int first = -1;
        int last = -1;
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (qGray(picture.pixel(x, y)) < 128) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        ASSERT_GE(first, 0) << "no text drawn";
        const double right = (last + 1) / ratio;
        // The trailing padding, or what is left of it for a label longer than the padded box.
        const int padding = std::clamp((box - width) / 2, 0, 6);
        EXPECT_LE(right, box - padding);
        EXPECT_GE(right, box - padding - 2) << "the label is not trailing";
        // All of it, not cut short.
        EXPECT_GE(right - first / ratio, width - 4) << "the label is cut short";
    }
}

TEST(RecorderTexts, ChineseLauncherScreenshot) {
    SettingsKeys::lastUpdateCheckTime.write(QDateTime::currentDateTimeUtc());
    LocalizationTables chinese;
    chinese.setTableName(QStringLiteral("zh-Hans"));
    QCoreApplication::installTranslator(&chinese);
    LauncherWindow launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    AreaControlBar areaBar(600, 450);
    areaBar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&areaBar));
    QTest::qWait(100);
    test::saveScreenshot(launcher, "launcher_zh_hans");
    test::saveScreenshot(areaBar, "area_control_bar_zh_hans");
    // Nothing of the area bar is pushed out of its fixed width.
    EXPECT_LE(areaBar.layout()->minimumSize().width(), areaBar.width());
    QCoreApplication::removeTranslator(&chinese);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()).trimmed()
                                                                      : QString();
}

// A microphone the user chose and then switched off stays out of the recording, as the area
// bar shows it.
TEST(RecordingStarterTest, TheRequestTakesTheMicrophoneOnlyWhenItIsSwitchedOn) {
    const QString module = pactl({"load-module", "module-remap-source", "master=@DEFAULT_MONITOR@",
                                  "source_name=quorvex_starter_mic", "source_properties=device.description=StarterMic"});
    ASSERT_FALSE(module.isEmpty()) << "no sound server";
    AudioManager& audio = AudioManager::shared();
    const auto listed = [&] {
        audio.refreshMicrophones();
        for (const AudioDevice& device : audio.availableMicrophones())
            if (device.id == QStringLiteral("quorvex_starter_mic"))
                return std::optional(device);
        return std::optional<AudioDevice>();
    };
    ASSERT_TRUE(test::waitUntil([&] { return listed().has_value(); }));
    const AudioDevice microphone = *listed();

    audio.selectMicrophone(microphone);
    EXPECT_EQ(RecordingStarter::configForDevices(QString(), StreamType::Screen).microphone,
              (CaptureDevice{microphone.id, microphone.name}));
    // Switched off in an earlier session: the choice is remembered, the microphone is off.
    UserDefaults::setValue(AudioSettingsKey::isMicrophoneEnabled, false);
    audio.loadSettings();
    ASSERT_EQ(audio.selectedMicrophone(), microphone);
    ASSERT_FALSE(audio.isMicrophoneEnabled());
    EXPECT_FALSE(RecordingStarter::configForDevices(QString(), StreamType::Screen).microphone);

    audio.selectMicrophone(std::nullopt);
    pactl({"unload-module", module});
}

} // namespace
} // namespace qv

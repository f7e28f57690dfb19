#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/localized_text.h"
#include "recording/camera_manager.h"
#include "recording/display_state.h"
#include "shell/window_manager.h"
#include "ui/recorder/launcher_view_model.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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
        });
    }
    void TearDown() override { LauncherViewModel::setUpdateService({}); }

    bool m_updateAvailable = false;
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
        if (c.microphone && model.selectedMicrophone())
            EXPECT_EQ(model.selectedMicrophone()->id, *c.microphone);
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
    EXPECT_FALSE(WindowManager::shared().isAboutToRecord());
    EXPECT_FALSE(model.devicesEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.recordingState() == RecordingUIState::idle; }, 2000));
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

} // namespace
} // namespace qv

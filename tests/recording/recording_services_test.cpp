#include "recording/display_state.h"
#include "recording/permission_manager.h"
#include "recording/recording_recovery.h"
#include "recording/sleep_preventer.h"

#include "platform/media/media_file_writer.h"
#include "project/log_capture.h"
#include "recording/capture_configuration.h"
#include "recording/support/test_window_registry.h"
#include "support/test_support.h"
#include "x11/private_x_server.h"

#include <QDir>
#include <QFuture>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

// ---- Display list ----

class DisplayStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.isRunning());
        x.addMonitor(QStringLiteral("SIDE"), QRect(640, 0, 640, 480));
        state.setXDisplay(x.displayName());
    }

    bool refresh() {
        const QFuture<void> done = state.refreshDisplays();
        return waitUntil([&] { return done.isFinished(); });
    }

    DisplayInfo listed(const QString& id) const {
        for (const DisplayInfo& display : state.availableDisplays())
            if (display.id == id)
                return display;
        return {};
    }

    PrivateXServer x{QSize(1280, 480)};
    TestWindowRegistry registry;
    DisplayState state;
};

TEST_F(DisplayStateTest, ListsTheDisplaysAndChoosesThePrimaryOneWithoutALauncher) {
    ASSERT_TRUE(refresh());
    const auto displays = X11DisplayList::displays(x.displayName());
    ASSERT_TRUE(displays.hasValue());
    ASSERT_EQ(state.availableDisplays().size(), displays->size());
    const auto found = std::find_if(state.availableDisplays().cbegin(), state.availableDisplays().cend(),
                                    [](const DisplayInfo& display) { return display.id == QStringLiteral("SIDE"); });
    ASSERT_NE(found, state.availableDisplays().cend());
    const DisplayInfo& side = *found;
    EXPECT_EQ(side.name, QStringLiteral("Display SIDE"));
    EXPECT_EQ(side.resolution, QSizeF(640, 480));
    EXPECT_EQ(side.geometry, QRect(640, 0, 640, 480));
    EXPECT_EQ(side.scale, 1.0);
    EXPECT_FALSE(side.uuid);
    ASSERT_TRUE(state.selectedDisplay());
    EXPECT_TRUE(state.selectedDisplay()->isMain);
}

TEST_F(DisplayStateTest, ChoosesTheLaunchersDisplayOnEveryRefresh) {
    registry.mainWindowDisplay = QStringLiteral("SIDE");
    ASSERT_TRUE(refresh());
    ASSERT_TRUE(state.selectedDisplay());
    EXPECT_EQ(state.selectedDisplay()->id, QStringLiteral("SIDE"));
    state.setSelectedDisplay(state.availableDisplays().first()); // the user's pick
    state.refreshDisplays();
    EXPECT_TRUE(waitUntil([&] { return state.selectedDisplay() && state.selectedDisplay()->id == QStringLiteral("SIDE"); }));
    // A launcher on no known display: nothing is chosen.
    registry.mainWindowDisplay = QStringLiteral("GONE");
    state.applyDisplays(state.availableDisplays());
    EXPECT_FALSE(state.selectedDisplay());
}

// The list is read off the main thread and may come late on a busy machine: it chooses where the
// launcher stood when it was asked for, and a display chosen meanwhile stands.
TEST_F(DisplayStateTest, ALateListLeavesWhatHappenedWhileItWasRead) {
    registry.mainWindowDisplay = QStringLiteral("SIDE");
    ASSERT_TRUE(refresh());
    const QList<DisplayInfo>& displays = state.availableDisplays();
    const auto first = std::find_if(displays.cbegin(), displays.cend(),
                                    [](const DisplayInfo& display) { return display.id != QStringLiteral("SIDE"); });
    ASSERT_NE(first, displays.cend());
    const QString other = first->id;

    // The user picks the other display from the menu while the launcher's list is read.
    QFuture<void> late = state.refreshDisplays();
    state.setSelectedDisplay(listed(other));
    ASSERT_TRUE(waitUntil([&] { return late.isFinished(); }));
    ASSERT_TRUE(state.selectedDisplay());
    EXPECT_EQ(state.selectedDisplay()->id, other);

    // The launcher on SIDE starts a recording and closes; one opened during it stands on the other.
    state.setSelectedDisplay(listed(QStringLiteral("SIDE")));
    late = state.refreshDisplays();
    registry.mainWindowDisplay = other;
    ASSERT_TRUE(waitUntil([&] { return late.isFinished(); }));
    ASSERT_TRUE(state.selectedDisplay());
    EXPECT_EQ(state.selectedDisplay()->id, QStringLiteral("SIDE"));
}

TEST_F(DisplayStateTest, KeepsTheListWhenListingFails) {
    ASSERT_TRUE(refresh());
    const QList<DisplayInfo> before = state.availableDisplays();
    state.setXDisplay(QStringLiteral(":9999"));
    ASSERT_TRUE(refresh());
    ASSERT_TRUE(state.error());
    EXPECT_EQ(state.error()->domain, QStringLiteral("DisplayError"));
    EXPECT_EQ(state.error()->code, int(DisplayError::unknown));
    EXPECT_EQ(state.availableDisplays(), before);
    EXPECT_TRUE(state.selectedDisplay());
}

// ---- Permissions ----

TEST(PermissionManagerTest, PublishesChangesAndLeavesThePermissionWindowOnceBothAreGranted) {
    TestWindowRegistry registry;
    registry.permissionWindowVisible = true;
    X11Capabilities capabilities; // nothing granted
    PermissionManager manager([&] { return capabilities; }, std::chrono::hours(1));
    QSignalSpy accessibility(&manager, &PermissionManager::accessibilityGrantedChanged);
    QSignalSpy screen(&manager, &PermissionManager::screenRecordingGrantedChanged);
    QSignalSpy input(&manager, &PermissionManager::inputMonitoringGrantedChanged);
    EXPECT_FALSE(manager.screenRecordingGranted());

    capabilities.xinput2 = true; // input monitoring alone
    manager.checkPermissions();
    manager.checkPermissions();
    EXPECT_TRUE(manager.inputMonitoringGranted());
    EXPECT_EQ(input.count(), 1) << "an unchanged poll publishes nothing";
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(registry.calls.isEmpty());

    capabilities.sharedMemory = capabilities.getImage = capabilities.xtest = true;
    manager.checkPermissions();
    EXPECT_EQ(accessibility.count(), 1);
    EXPECT_EQ(screen.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return !registry.calls.isEmpty(); }));
    EXPECT_EQ(registry.calls, (QStringList{QStringLiteral("closeWindow permission"), QStringLiteral("showMainWindow")}));
    manager.checkPermissions(); // the window is gone: nothing more
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(registry.calls.size(), 2);
}

TEST(PermissionManagerTest, ReportsARefusedAccessibilityRequest) {
    LogCapture log;
    X11Capabilities capabilities;
    capabilities.getImage = true;
    PermissionManager manager([&] { return capabilities; }, std::chrono::hours(1));
    manager.requestAccessibilityPermission();
    EXPECT_FALSE(manager.accessibilityGranted());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ERROR Accessibility permissions are not granted")));
    capabilities.xinput2 = capabilities.xtest = true;
    manager.requestAccessibilityPermission();
    EXPECT_TRUE(manager.accessibilityGranted());
    manager.requestScreenRecordingPermission();
    EXPECT_TRUE(manager.screenRecordingGranted());
}

TEST(PermissionManagerTest, GrantsWhatARealXServerOffers) {
    PrivateXServer x(QSize(320, 240));
    ASSERT_TRUE(x.isRunning());
    PermissionManager manager([&] { return X11Capabilities::probe(x.displayName()); }, std::chrono::hours(1));
    EXPECT_TRUE(manager.screenRecordingGranted());
    EXPECT_TRUE(manager.accessibilityGranted());
    EXPECT_TRUE(manager.inputMonitoringGranted());
}

// ---- Sleep prevention ----

TEST(SleepPreventerTest, GoesOnWithoutABusAndTriesAgainNextTime) {
    LogCapture log;
    SleepPreventer preventer(std::make_unique<SleepInhibitor>(QString(), QString()));
    preventer.preventSleep(QStringLiteral("Screen recording in progress"));
    EXPECT_FALSE(preventer.isAssertionActive());
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("ERROR [SleepPreventer] Failed to create assertion: ")).size(), 1);
    preventer.allowSleep(); // nothing held: nothing to give back
    preventer.preventSleep(QStringLiteral("Screen recording in progress"));
    EXPECT_FALSE(preventer.isAssertionActive());
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("ERROR [SleepPreventer] Failed to create assertion: ")).size(), 2);
}

// ---- Recovery ----

TEST(RecordingRecoveryUnitTest, RemovesEmptyRecordingsAndLeavesHeldProjectsAlone) {
    QTemporaryDir projects;
    const QDir folder(projects.filePath(QStringLiteral("Recording.qvrx")));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const QString audio = folder.filePath(QStringLiteral("recorded_output_mic.m4a"));
    {
        auto writer = MediaFileWriter::create(recordingWriterSettings(audio, std::nullopt, recordedAudioSettings()));
        ASSERT_TRUE(writer.hasValue());
        (*writer)->abandon(); // killed before its first sample
    }
    ASSERT_TRUE(QFile::exists(audio));
    {
        QLockFile recording(folder.filePath(recordingLockFileName));
        ASSERT_TRUE(recording.tryLock(0));
        const RecoveryReport busy = finishUnfinishedRecordings(projects.path());
        EXPECT_EQ(busy.busy, QStringList{folder.path()});
        EXPECT_TRUE(QFile::exists(audio));
    }
    const RecoveryReport report = finishUnfinishedRecordings(projects.path());
    EXPECT_EQ(report.removed, QStringList{audio});
    EXPECT_FALSE(QFile::exists(audio));
    EXPECT_FALSE(finishUnfinishedRecording(projects.filePath(QStringLiteral("missing.qvrx"))).failures.isEmpty());
}

} // namespace
} // namespace qv::test

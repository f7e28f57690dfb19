#include "base/settings_keys.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace qv;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
};

TEST_F(SettingsTest, FreshInstallationReadsEveryDefault) {
    using namespace SettingsKeys;
    EXPECT_EQ(throttleInterval.read(), 10.0);
    EXPECT_FALSE(desktopFilesIgnore.read());
    EXPECT_EQ(resolution.read(), Resolution::Original);
    EXPECT_EQ(previewFps.read(), 40);
    EXPECT_FALSE(isDev.read());
    EXPECT_EQ(lastUpdateCheckTime.read().date(), QDate(1, 1, 1));
    EXPECT_EQ(updateCheckInterval.read(), UpdateCheckInterval::TwoDays);
    EXPECT_EQ(storageWarningThreshold.read(), 20.0);
    EXPECT_TRUE(preventSleepDuringRecording.read());
    EXPECT_EQ(cameraWindowMemory.read(), CameraWindowMemory{});
    EXPECT_TRUE(recentFiles.read().isEmpty());
    EXPECT_EQ(maxRecentFilesCount.read(), 10);
    EXPECT_TRUE(watermarkPositionPresets.read().isEmpty());
    EXPECT_FALSE(watermarkBuiltinPresetsInitialized.read());
}

TEST_F(SettingsTest, WrittenValuesReadBackAcrossInstances) {
    using namespace SettingsKeys;
    previewFps.write(60);
    storageWarningThreshold.write(5.5);
    preventSleepDuringRecording.write(false);
    resolution.write(Resolution::Res2K);
    updateCheckInterval.write(UpdateCheckInterval::SixHours);
    const QDateTime checked = QDateTime::fromMSecsSinceEpoch(1741944413589, Qt::UTC);
    lastUpdateCheckTime.write(checked);
    CameraWindowMemory memory{7, {{7, 10.5, 20}, {3, -100, 0}}};
    cameraWindowMemory.write(memory);
    recentFiles.write({QJsonObject{{"path", "/a.qvrx"}}});
    QSettings().sync();

    EXPECT_EQ(previewFps.read(), 60);
    EXPECT_EQ(storageWarningThreshold.read(), 5.5);
    EXPECT_FALSE(preventSleepDuringRecording.read());
    EXPECT_EQ(resolution.read(), Resolution::Res2K);
    EXPECT_EQ(updateCheckInterval.read(), UpdateCheckInterval::SixHours);
    EXPECT_EQ(lastUpdateCheckTime.read(), checked);
    EXPECT_EQ(cameraWindowMemory.read(), memory);
    ASSERT_EQ(recentFiles.read().size(), 1);
    EXPECT_EQ(recentFiles.read()[0]["path"].toString(), "/a.qvrx");
}

TEST_F(SettingsTest, UnreadableValuesReadAsTheDefault) {
    QSettings settings;
    settings.setValue("pfps", "fast");
    settings.setValue("resolution", 9);
    settings.setValue("updateCheckInterval", "weekly");
    settings.setValue("cameraWindowMemory", "{\"lastDisplayID\": 1}"); // "positions" missing
    settings.setValue("preventSleepDuringRecording", "perhaps");
    settings.setValue("lastUpdateCheckTime", "yesterday");
    using namespace SettingsKeys;
    EXPECT_EQ(previewFps.read(), 40);
    EXPECT_EQ(resolution.read(), Resolution::Original);
    EXPECT_EQ(updateCheckInterval.read(), UpdateCheckInterval::TwoDays);
    EXPECT_EQ(cameraWindowMemory.read(), CameraWindowMemory{});
    EXPECT_TRUE(preventSleepDuringRecording.read());
    EXPECT_EQ(lastUpdateCheckTime.read().date(), QDate(1, 1, 1));
}

TEST_F(SettingsTest, StructuredValuesAreSortedJsonText) {
    SettingsKeys::cameraWindowMemory.write(CameraWindowMemory{2, {{2, 1, 2}}});
    EXPECT_EQ(QSettings().value("cameraWindowMemory").toString(),
              R"({"lastDisplayID":2,"positions":[{"displayID":2,"x":1,"y":2}]})");
}

TEST(UpdateCheckIntervalTest, RawValuesRoundTripAndPeriods) {
    const std::pair<const char*, std::optional<qint64>> expected[] = {
        {"every_startup", std::nullopt}, {"three_minutes", 180}, {"six_hours", 21600},
        {"twelve_hours", 43200},         {"daily", 86400},      {"two_days", 172800}};
    ASSERT_EQ(allUpdateCheckIntervals().size(), 6);
    for (int i = 0; i < 6; ++i) {
        const UpdateCheckInterval interval = allUpdateCheckIntervals()[i];
        EXPECT_EQ(rawValue(interval), expected[i].first);
        EXPECT_EQ(updateCheckIntervalFromRaw(expected[i].first), interval);
        EXPECT_EQ(periodSeconds(interval), expected[i].second);
        EXPECT_EQ(labelKey(interval), QString(expected[i].first) + "_check");
    }
    EXPECT_FALSE(updateCheckIntervalFromRaw("Daily").has_value());
    EXPECT_FALSE(updateCheckIntervalFromRaw("").has_value());
}

TEST_F(SettingsTest, RegisteredDefaultsYieldToStoredValues) {
    UserDefaults::registerLaunchDefaults();
    EXPECT_EQ(UserDefaults::value("frameRate").toInt(), 60);
    EXPECT_EQ(UserDefaults::value("videoQuality").toDouble(), 1.0);
    EXPECT_EQ(UserDefaults::value("encoder").toString(), "h264");
    UserDefaults::setValue("frameRate", 30);
    EXPECT_EQ(UserDefaults::value("frameRate").toInt(), 30);
    UserDefaults::removeValue("frameRate");
    EXPECT_EQ(UserDefaults::value("frameRate").toInt(), 60);
    EXPECT_FALSE(UserDefaults::value("neverRegistered").isValid());
}

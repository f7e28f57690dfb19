#include "recording/record_engine.h"

#include "audio/private_pulse_server.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "platform/media/media_probe.h"
#include "platform/x11/x11_display_list.h"
#include "project/file_path_manager.h"
#include "project/project_info.h"
#include "project/project_manager.h"
#include "recording/recording_pause_state.h"
#include "recording/support/media_analysis.h"
#include "recording/support/moving_window.h"
#include "recording/support/test_window_registry.h"
#include "support/test_support.h"
#include "x11/private_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

const QColor before = QColor(220, 30, 30);
const QColor after = QColor(30, 30, 220);
constexpr double toneBefore = 440;
constexpr double toneAfter = 1000;

QString projectLogText(const QString& projectDirectory) {
    QString text;
    const QDir logs(QDir(projectDirectory).filePath(QStringLiteral("log")));
    for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// A headless desktop of 640 × 480 with sound, and the engine recording it at 30 frames per second.
class RecordingEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UserDefaults::registerLaunchDefaults();
        UserDefaults::setValue(QStringLiteral("frameRate"), 30);
        SettingsKeys::storageWarningThreshold.write(0.0);
    }

    void SetUp() override {
        ASSERT_TRUE(x.isRunning());
        ASSERT_TRUE(pulse.isRunning());
        x.fillRoot(QColor(40, 120, 40));
        const auto displays = X11DisplayList::displays(x.displayName());
        ASSERT_TRUE(displays.hasValue());
        registry.controlBarDisplay = displays->first().id;
        engine.setXDisplay(x.displayName());
        NotificationCenter& center = NotificationCenter::defaultCenter();
        for (const QString& name : {NotificationName::recordingStarted, NotificationName::recordingStopProcessing,
                                    NotificationName::recordingCanceled})
            center.addObserver(name, &observerContext, [this](const Notification& note) { notifications << note.name; });
    }

    void TearDown() override {
        if (engine.isRecording())
            engine.cancelRecording();
        waitUntil([this] { return engine.state() == RecordEngine::State::idle; }, std::chrono::seconds(10));
    }

    bool waitForStart() {
        return waitUntil([this] { return notifications.contains(NotificationName::recordingStarted); },
                         std::chrono::seconds(5));
    }

    PrivateXServer x{QSize(640, 480)};
    PrivatePulseServer pulse;
    TestWindowRegistry registry;
    RecordEngine& engine = RecordEngine::shared();
    QObject observerContext;
    QStringList notifications;
};

// Records 3 s of a moving window with a tone, with a one-second pause in the middle. While the
// recording is paused the window turns from red to blue and the tone from 440 Hz to 1000 Hz, so
// both files must change at the same place: the resume point.
TEST_F(RecordingEngineTest, RecordsTheDisplayWithSystemAudioAcrossAPause) {
    MovingWindow window(x.displayName(), QSize(160, 120), before);
    ASSERT_TRUE(window.isRunning());
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    RecordingConfig config;
    config.recordSystemAudio = true;
    engine.startRecording(config);
    ASSERT_EQ(engine.state(), RecordEngine::State::recording);
    ASSERT_TRUE(waitForStart());
    QElapsedTimer clock;
    clock.start();
    // The tone change falls in the middle of the pause, whatever the playback latency.
    std::vector<float> tones = stereoTone(toneBefore, 0.5, 1.5);
    const std::vector<float> second = stereoTone(toneAfter, 0.5, 2.4);
    tones.insert(tones.end(), second.begin(), second.end());
    pulse.play(tones);

    waitUntil([&] { return clock.elapsed() >= 1000; }, std::chrono::seconds(3));
    engine.togglePause();
    EXPECT_EQ(engine.state(), RecordEngine::State::paused);
    waitUntil([&] { return clock.elapsed() >= 1500; }, std::chrono::seconds(3));
    EXPECT_TRUE(RecordingPauseState::shared().isPaused());
    const QString frozen = engine.recordingDurationText();
    window.setColour(after);
    waitUntil([&] { return clock.elapsed() >= 2000; }, std::chrono::seconds(3));
    EXPECT_EQ(engine.recordingDurationText(), frozen);
    engine.togglePause();
    waitUntil([&] { return clock.elapsed() >= 4000; }, std::chrono::seconds(3));
    engine.stopRecording();
    EXPECT_EQ(engine.state(), RecordEngine::State::stopping);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(15)));
    EXPECT_EQ(engine.state(), RecordEngine::State::idle);
    pulse.waitForPlayback();
    EXPECT_FALSE(RecordingPauseState::shared().isPaused());

    const QString directory = finished.first().at(0).toString();
    EXPECT_TRUE(finished.first().at(1).toStringList().isEmpty()) << finished.first().at(1).toStringList().join('\n').toStdString();
    const QDir folder(directory);
    const QString video = folder.filePath(QStringLiteral("recorded_output.mp4"));
    const QString audio = folder.filePath(QStringLiteral("recorded_output_system.m4a"));

    const auto videoInfo = MediaProbe::probe(video);
    ASSERT_TRUE(videoInfo.hasValue()) << videoInfo.error().message.toStdString();
    ASSERT_TRUE(videoInfo->video.has_value());
    EXPECT_EQ(videoInfo->video->codec, QStringLiteral("h264"));
    EXPECT_EQ(videoInfo->video->width, 640);
    EXPECT_EQ(videoInfo->video->height, 480);
    EXPECT_NEAR(videoInfo->video->baseFrameRate, 30, 0.5);
    EXPECT_NEAR(videoInfo->video->frameRate, 30, 3);
    EXPECT_NEAR(videoInfo->video->duration, 3.0, 0.2);
    EXPECT_FALSE(videoInfo->audio.has_value());

    const auto audioInfo = MediaProbe::probe(audio);
    ASSERT_TRUE(audioInfo.hasValue()) << audioInfo.error().message.toStdString();
    ASSERT_TRUE(audioInfo->audio.has_value());
    EXPECT_EQ(audioInfo->audio->codec, QStringLiteral("aac"));
    EXPECT_EQ(audioInfo->audio->sampleRate, 44100);
    EXPECT_EQ(audioInfo->audio->channels, 2);
    // Without the pause cut out of the audio too, it would last a second longer than the video.
    EXPECT_NEAR(audioInfo->audio->duration, videoInfo->video->duration, 0.1);

    const std::optional<double> videoChange = firstFrameWithColour(video, after, 0.03);
    const std::optional<double> audioChange = toneChangeTime(audio, toneBefore, toneAfter);
    ASSERT_TRUE(videoChange && audioChange);
    EXPECT_NEAR(*videoChange, 1.0, 0.15);
    EXPECT_NEAR(*audioChange, *videoChange, 0.045);
    EXPECT_LT(longestInnerSilence(audio), 0.03);

    const auto info = readProjectInfo(directory);
    ASSERT_TRUE(info.hasValue());
    ASSERT_TRUE(info->recordMetaData.has_value());
    EXPECT_EQ(info->recordMetaData->screenSize, QSizeF(640, 480));
    EXPECT_EQ(info->recordMetaData->scaleFactor, 1);
    EXPECT_EQ(info->recordMetaData->streamType, StreamType::Screen);

    const VideoConfigPtr parameters = ProjectManager::shared().videoConfig(directory);
    EXPECT_EQ(parameters->inputWidth, 640);
    EXPECT_EQ(parameters->inputHeight, 480);
    EXPECT_EQ(parameters->fps, 30);
    EXPECT_NEAR(parameters->duration, 3.0, 0.2);
    EXPECT_EQ(parameters->filePaths.videoPath(), video);

    EXPECT_EQ(notifications, (QStringList{NotificationName::recordingStarted, NotificationName::recordingStopProcessing}));
    EXPECT_EQ(registry.calls, (QStringList{QStringLiteral("openProjectWindow %1 -").arg(directory),
                                           QStringLiteral("closeWindow recordingControlBar"),
                                           QStringLiteral("closeCameraPreview"), QStringLiteral("closeWindow areaSelection"),
                                           QStringLiteral("addRecentFile %1").arg(directory)}));
    const QString log = projectLogText(directory);
    for (const QString& message :
         {QStringLiteral("[INFO] vw markasfinished"), QStringLiteral("[INFO] aw markasfinished"),
          QStringLiteral("[INFO] Successfully stopped SCContext stream capture"),
          QStringLiteral("[INFO] videoURL: file://") + video, QStringLiteral("[INFO] mouseTrackingURL: file://"),
          QStringLiteral("[INFO] cameraVideoURL: file://"), QStringLiteral("[INFO] microphoneURL: file://"),
          QStringLiteral("[INFO] systemAudioURL: file://") + audio, QStringLiteral("[INFO] Cleanup completed")})
        EXPECT_TRUE(log.contains(message)) << message.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral(".recording.lock"))));
}

} // namespace
} // namespace qv::test

#include "recording/record_engine.h"

#include "audio/private_pulse_server.h"
#include "base/monotonic_clock.h"
#include "base/notification_center.h"
#include "platform/audio/pulse_audio_source.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/recording_file_finisher.h"
#include "project/log_capture.h"
#include "recording/audio_device_manager.h"
#include "recording/camera_recorder.h"
#include "recording/microphone_recorder.h"
#include "recording/recording_recovery.h"
#include "recording/recording_state_manager.h"
#include "recording/sleep_preventer.h"
#include "base/settings_keys.h"
#include "platform/media/media_probe.h"
#include "platform/x11/x11_display_list.h"
#include "platform/x11/x11_screen_source.h"
#include "project/file_path_manager.h"
#include "project/project_info.h"
#include "project/project_manager.h"
#include "recording/recording_pause_state.h"
#include "recording/support/blank_screen.h"
#include "recording/support/media_analysis.h"
#include "recording/support/moving_window.h"
#include "recording/support/test_window_registry.h"
#include "recording/synthetic_camera_source.h"
#include "support/test_support.h"
#include "system/desktop_services.h"
#include "x11/counter_window.h"
#include "x11/private_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <set>
#include <thread>

#include <sys/resource.h>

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

// A headless desktop of 640 × 480, and the engine recording it at 30 frames per second.
class RecordingEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UserDefaults::registerLaunchDefaults();
        UserDefaults::setValue(QStringLiteral("frameRate"), 30);
        SettingsKeys::storageWarningThreshold.write(0.0);
    }

    void SetUp() override {
        ASSERT_TRUE(x.isRunning());
        x.fillRoot(QColor(40, 120, 40));
        const auto displays = X11DisplayList::displays(x.displayName());
        ASSERT_TRUE(displays.hasValue());
        displayId = displays->first().id;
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

    // A request for the test's display, as the recorder windows make one at the start.
    RecordingConfig request() const {
        RecordingConfig config;
        config.displayId = displayId;
        return config;
    }

    bool waitForStart() {
        return waitUntil([this] { return notifications.contains(NotificationName::recordingStarted); },
                         std::chrono::seconds(5));
    }

    std::unique_ptr<PrivateXServer> server = std::make_unique<PrivateXServer>(QSize(640, 480));
    PrivateXServer& x = *server;
    TestWindowRegistry registry;
    QString displayId;
    RecordEngine& engine = RecordEngine::shared();
    QObject observerContext;
    QStringList notifications;
};

// Records 3 s of a moving window with a tone, with a one-second pause in the middle. While the
// recording is paused the window turns from red to blue and the tone from 440 Hz to 1000 Hz, so
// both files must change at the same place: the resume point.
TEST_F(RecordingEngineTest, RecordsTheDisplayWithSystemAudioAcrossAPause) {
    PrivatePulseServer pulse;
    ASSERT_TRUE(pulse.isRunning());
    MovingWindow window(x.displayName(), QSize(160, 120), before);
    ASSERT_TRUE(window.isRunning());
    // What the sink played, as the server's own recorder takes it: on a starved machine the
    // sink itself may play a moment of silence, which no capture can record.
    ASSERT_TRUE(pulse.startMonitorRecording());
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    RecordingConfig config = request();
    config.recordSystemAudio = true;
    engine.startRecording(config);
    ASSERT_EQ(engine.state(), RecordEngine::State::recording);
    ASSERT_TRUE(waitForStart());
    const std::optional<qint64> start = RecordingStateManager::shared().recordingTime();
    ASSERT_TRUE(start);
    QElapsedTimer clock;
    clock.start();
    // The tone changes in the middle of the pause, whatever the playback latency. The player
    // keeps a long buffer: one that runs dry under load leaves holes in what the sink plays.
    std::vector<float> tones = stereoTone(toneBefore, 0.5, 1.5);
    const std::vector<float> second = stereoTone(toneAfter, 0.5, 2.4);
    tones.insert(tones.end(), second.begin(), second.end());
    pulse.play(tones, PrivatePulseServer::sinkName(), 200);

    // The sound server stalls for a moment, as one starved on a busy machine does: the sink
    // catches up at once, and its player may run dry.
    waitUntil([&] { return clock.elapsed() >= 600; }, std::chrono::seconds(3));
    pulse.freeze();
    waitUntil([] { return false; }, std::chrono::milliseconds(150));
    pulse.thaw();
    waitUntil([&] { return clock.elapsed() >= 1000; }, std::chrono::seconds(3));
    const qint64 pausedAt = monotonicNanoseconds();
    engine.togglePause();
    EXPECT_EQ(engine.state(), RecordEngine::State::paused);
    waitUntil([&] { return clock.elapsed() >= 1500; }, std::chrono::seconds(3));
    EXPECT_TRUE(RecordingPauseState::shared().isPaused());
    const QString frozen = engine.recordingDurationText();
    window.setColour(after);
    waitUntil([&] { return clock.elapsed() >= 2000; }, std::chrono::seconds(3));
    EXPECT_EQ(engine.recordingDurationText(), frozen);
    const qint64 resumedAt = monotonicNanoseconds();
    engine.togglePause();
    waitUntil([&] { return clock.elapsed() >= 4000; }, std::chrono::seconds(3));
    const qint64 stoppedAt = monotonicNanoseconds();
    engine.stopRecording();
    EXPECT_EQ(engine.state(), RecordEngine::State::stopping);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(15)));
    EXPECT_EQ(engine.state(), RecordEngine::State::idle);
    EXPECT_FALSE(RecordingPauseState::shared().isPaused());
    pulse.waitForPlayback();
    const double playedSilence = longestInnerSilence(pulse.stopMonitorRecording(), 48000);
    const double beforePause = nanosecondsToSeconds(pausedAt - *start);
    const double recorded = beforePause + nanosecondsToSeconds(stoppedAt - resumedAt);

    const QString directory = finished.first().at(0).toString();
    EXPECT_TRUE(finished.first().at(1).value<QList<Error>>().isEmpty())
        << finished.first().at(1).value<QList<Error>>().value(0).message.toStdString();
    const QDir folder(directory);
    const QString video = folder.filePath(QStringLiteral("recorded_output.mp4"));
    const QString audio = folder.filePath(QStringLiteral("recorded_output_system.m4a"));

    const auto videoInfo = MediaProbe::probe(video);
    ASSERT_TRUE(videoInfo.hasValue()) << videoInfo.error().message.toStdString();
    ASSERT_TRUE(videoInfo->video.has_value());
    EXPECT_EQ(videoInfo->video->codec, QStringLiteral("h264"));
    EXPECT_EQ(videoInfo->video->width, 640);
    EXPECT_EQ(videoInfo->video->height, 480);
    // The frames keep the capture's pace of 30 a second. A tick woken late on a loaded machine
    // is followed by a few at three quarters of the interval until the schedule is caught up, so
    // FFmpeg's guess of a base rate (the lowest at which every interval is a whole number of
    // frames) reads 120 after such a catching up, 25 ms being three 120ths. Most intervals are
    // the capture's own: their median is the rate, give or take the lateness of a busy machine's
    // timers.
    const std::vector<double> times = frameTimes(video);
    ASSERT_GE(times.size(), 30u);
    std::vector<double> intervals;
    for (size_t i = 1; i < times.size(); ++i)
        intervals.push_back(times[i] - times[i - 1]);
    std::nth_element(intervals.begin(), intervals.begin() + qsizetype(intervals.size() / 2), intervals.end());
    EXPECT_NEAR(intervals[intervals.size() / 2], 1.0 / 30, 0.0015);
    EXPECT_NEAR(videoInfo->video->frameRate, 30, 3);
    EXPECT_NEAR(videoInfo->video->duration, recorded, 0.1);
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
    EXPECT_NEAR(*videoChange, beforePause, 0.05);
    EXPECT_NEAR(*audioChange, *videoChange, 0.045);
    // Nothing of what was played is lost: no silence 30 ms longer than the sink's own.
    EXPECT_LT(longestInnerSilence(audio), playedSilence + 0.03) << "the sink itself played " << playedSilence << " s of silence";

    const auto info = readProjectInfo(directory);
    ASSERT_TRUE(info.hasValue());
    ASSERT_TRUE(info->recordMetaData.has_value());
    EXPECT_EQ(info->recordMetaData->screenSize, QSizeF(640, 480));
    EXPECT_EQ(info->recordMetaData->scaleFactor, 1);
    EXPECT_EQ(info->recordMetaData->streamType, StreamType::Screen);
    EXPECT_EQ(info->recordMetaData->recordedTracks, (RecordedTracks{false, true, false}));

    const VideoConfigPtr parameters = ProjectManager::shared().videoConfig(directory);
    EXPECT_EQ(parameters->inputWidth, 640);
    EXPECT_EQ(parameters->inputHeight, 480);
    EXPECT_EQ(parameters->fps, 30);
    EXPECT_NEAR(parameters->duration, recorded, 0.1);
    EXPECT_EQ(parameters->filePaths.videoPath(), video);

    EXPECT_EQ(notifications, (QStringList{NotificationName::recordingStarted, NotificationName::recordingStopProcessing}));
    EXPECT_EQ(registry.calls, (QStringList{QStringLiteral("openProjectWindow %1 -").arg(directory),
                                           QStringLiteral("closeWindow recordingControlBar"),
                                           QStringLiteral("closeCameraPreview"), QStringLiteral("closeWindow areaSelection"),
                                           QStringLiteral("addRecentFile %1").arg(directory)}));
    // The system audio's set-up, then the stop's lines in the order of its steps.
    const QString log = projectLogText(directory);
    qsizetype previous = -1;
    for (const QString& message :
         {QStringLiteral("[INFO] Audio capture from "), QStringLiteral("[INFO] vw markasfinished"), QStringLiteral("[INFO] aw markasfinished"),
          QStringLiteral("[INFO] Successfully stopped SCContext stream capture"), QStringLiteral("[INFO] Cleanup completed"),
          QStringLiteral("[INFO] videoURL: file://") + video, QStringLiteral("[INFO] mouseTrackingURL: file://"),
          QStringLiteral("[INFO] cameraVideoURL: file://"), QStringLiteral("[INFO] microphoneURL: file://"),
          QStringLiteral("[INFO] systemAudioURL: file://") + audio}) {
        const qsizetype at = log.indexOf(message);
        EXPECT_GT(at, previous) << message.toStdString();
        previous = std::max(previous, at);
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral(".recording.lock"))));
    // The editor takes the log over; with none opened here, the finished recording keeps no
    // file of it open.
    EXPECT_EQ(test::openFilesUnder(folder.filePath(QStringLiteral("log"))), 0);
}

// What the user does right after pressing record is in the file: a flash shown from 100 to
// 250 ms after the start request (with system audio, whose first buffer comes late) is among
// the video's frames, and the elapsed time counts from the file's first frame. So it is when the
// sound server is slow to answer (starved on a busy machine): the screen does not wait for it,
// and the sound joins the recording once the server answers.
TEST_F(RecordingEngineTest, KeepsWhatIsShownRightAfterTheStartRequest) {
    const QColor flash(250, 250, 40);
    for (const int soundServerStall : {0, 500}) {
        SCOPED_TRACE(soundServerStall ? "sound server stalled" : "sound server answering");
        PrivatePulseServer pulse;
        ASSERT_TRUE(pulse.isRunning());
        QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
        notifications.clear();
        RecordingConfig config = request();
        config.recordSystemAudio = true;
        const qint64 requestedAt = monotonicNanoseconds();
        const auto at = [requestedAt](qint64 milliseconds) {
            return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(requestedAt + milliseconds * 1'000'000));
        };
        if (soundServerStall)
            pulse.freeze();
        std::thread painter([&] {
            std::this_thread::sleep_until(at(100));
            x.fillRoot(flash);
            std::this_thread::sleep_until(at(250));
            x.fillRoot(QColor(40, 120, 40));
            std::this_thread::sleep_until(at(soundServerStall));
            pulse.thaw();
        });
        engine.startRecording(config);
        painter.join();
        ASSERT_TRUE(waitForStart());
        const std::optional<qint64> start = RecordingStateManager::shared().recordingTime();
        ASSERT_TRUE(start);
        std::printf("start latency: %.1f ms\n", double(*start - requestedAt) / 1e6);
        EXPECT_EQ(RecordingStateManager::shared().startTime(), start) << "the elapsed time counts from the first frame";
        waitUntil([] { return false; }, std::chrono::milliseconds(500));
        engine.stopRecording();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
        const QList<Error> problems = finished.first().at(1).value<QList<Error>>();
        EXPECT_TRUE(problems.isEmpty()) << problems.value(0).message.toStdString();
        const QDir folder(finished.first().at(0).toString());
        const QString video = folder.filePath(QStringLiteral("recorded_output.mp4"));
        EXPECT_TRUE(firstFrameWithColour(video, flash, 0.9)) << "the flash after the start request is not in the video";
        const auto sound = MediaProbe::probe(folder.filePath(QStringLiteral("recorded_output_system.m4a")));
        ASSERT_TRUE(sound.hasValue()) << sound.error().message.toStdString();
        EXPECT_TRUE(sound->audio.has_value());
    }
}

// The elapsed time stands still while paused and goes on one second ahead after the resume.
TEST_F(RecordingEngineTest, TheElapsedTimeResumesOneSecondAheadOfWhereItStood) {
    engine.startRecording(request());
    ASSERT_TRUE(waitForStart());
    const std::optional<qint64> start = RecordingStateManager::shared().startTime();
    ASSERT_TRUE(start);
    // Paused at 1.4 s on the clock: far from the next whole second either way.
    waitUntil([&] { return monotonicNanoseconds() - *start >= 1'400'000'000; }, std::chrono::seconds(3));
    engine.togglePause();
    ASSERT_EQ(engine.state(), RecordEngine::State::paused);
    EXPECT_EQ(engine.recordingDurationText(), QStringLiteral("00:00:01"));
    waitUntil([] { return false; }, std::chrono::milliseconds(1300));
    EXPECT_EQ(engine.recordingDurationText(), QStringLiteral("00:00:01")) << "frozen while paused";
    engine.togglePause();
    ASSERT_EQ(engine.state(), RecordEngine::State::recording);
    // The pause flag clears on its own queue: the clock shows again once it has.
    EXPECT_TRUE(waitUntil([&] { return engine.recordingDurationText() == QStringLiteral("00:00:02"); },
                          std::chrono::milliseconds(400)))
        << engine.recordingDurationText().toStdString();
    waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    EXPECT_EQ(engine.recordingDurationText(), QStringLiteral("00:00:03"));
    engine.cancelRecording();
}

// A window that appears while paused, on a display where nothing else changes: after the resume
// the capture reports no change, and the window is in every frame from the resume on.
TEST_F(RecordingEngineTest, AWindowThatAppearsDuringAPauseIsInTheFramesAfterTheResume) {
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    engine.startRecording(request());
    ASSERT_TRUE(waitForStart());
    waitUntil([] { return false; }, std::chrono::milliseconds(600));
    engine.togglePause();
    ASSERT_EQ(engine.state(), RecordEngine::State::paused);
    const QRect geometry(200, 150, 160, 120);
    x.showWindow(geometry, after);
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    engine.togglePause();
    waitUntil([] { return false; }, std::chrono::milliseconds(900));
    engine.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));

    const auto frames = decodedFrames(QDir(finished.first().at(0).toString()).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_FALSE(frames.empty());
    const auto showsWindow = [&](const QImage& image) {
        const QColor shown = image.pixelColor(geometry.center());
        return std::abs(shown.red() - after.red()) + std::abs(shown.green() - after.green()) +
                   std::abs(shown.blue() - after.blue()) < 30;
    };
    EXPECT_FALSE(showsWindow(frames.front().second));
    int missing = 0;
    int resumed = 0;
    for (const auto& [time, image] : frames) {
        if (time < frames.back().first - 0.6)
            continue;
        ++resumed;
        missing += showsWindow(image) ? 0 : 1;
    }
    EXPECT_GT(resumed, 0);
    EXPECT_EQ(missing, 0) << "of " << resumed << " frames after the resume, " << missing << " lack the window";
}

TEST_F(RecordingEngineTest, CancelFinishesTheFilesAndDeletesTheProject) {
    LogCapture log;
    QSignalSpy canceled(&engine, &RecordEngine::recordingCanceled);
    engine.startRecording(request());
    ASSERT_TRUE(waitForStart());
    const QString directory = engine.currentProjectDirectory().value_or(QString());
    ASSERT_TRUE(QFileInfo(directory).isDir());
    engine.togglePause(); // a cancel while paused
    engine.cancelRecording();
    EXPECT_EQ(engine.state(), RecordEngine::State::cancelling);
    engine.stopRecording(); // ignored: nothing runs any more
    ASSERT_TRUE(waitUntil([&] { return canceled.count() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(engine.state(), RecordEngine::State::idle);
    EXPECT_FALSE(engine.currentProjectDirectory());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(directory); }));
    EXPECT_EQ(notifications, (QStringList{NotificationName::recordingStarted, NotificationName::recordingCanceled}));
    EXPECT_EQ(registry.calls, (QStringList{QStringLiteral("closeWindow recordingControlBar"), QStringLiteral("closeCameraPreview"),
                                           QStringLiteral("closeWindow areaSelection"), QStringLiteral("showMainWindow")}));
    EXPECT_TRUE(waitUntil([&] { return log.lines().contains(QStringLiteral("INFO Successfully deleted temporary recording project.")); }));
    const QStringList lines = log.lines();
    for (const QString& line : {QStringLiteral("INFO Successfully stopped stream capture in cancelRecording"),
                                QStringLiteral("INFO Finished writing video file"), QStringLiteral("INFO Cleanup completed")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    // The capture stops before the microphone, and a cancel marks no file finished.
    const qsizetype audioStop = lines.indexOf(QRegularExpression(QStringLiteral("^INFO Starting to stop audio recorder in cancelRecording at: .+")));
    EXPECT_LT(lines.indexOf(QStringLiteral("INFO Successfully stopped stream capture in cancelRecording")), audioStop);
    EXPECT_FALSE(lines.contains(QStringLiteral("INFO vw markasfinished")));
    EXPECT_EQ(lines.filter(QStringLiteral("INFO Starting to stop audio recorder in cancelRecording at: ")).size(), 1);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^INFO Finished stopping audio recorder in cancelRecording at: .+, took [0-9.e-]+ seconds$"))).size(), 1);
}

TEST_F(RecordingEngineTest, AsksBeforeRecordingOnAFullDisk) {
    LogCapture log;
    SettingsKeys::storageWarningThreshold.write(1e9);
    QSignalSpy warning(&engine, &RecordEngine::storageWarningRequested);
    RecordingConfig config = request();
    config.recordSystemAudio = true;
    engine.startRecording(config);
    SettingsKeys::storageWarningThreshold.write(0.0);
    EXPECT_EQ(engine.state(), RecordEngine::State::askingForStorage);
    ASSERT_EQ(warning.count(), 1);
    EXPECT_TRUE(warning.first().at(0).toString().endsWith(QStringLiteral(" GB")) ||
                warning.first().at(0).toString().endsWith(QStringLiteral(" TB")));
    EXPECT_EQ(warning.first().at(1).toString(), QStringLiteral("1000000000.0"));
    EXPECT_FALSE(engine.isRecording());
    EXPECT_FALSE(engine.currentProjectDirectory());

    engine.answerStorageWarning(RecordEngine::StorageWarningAnswer::cancelRecording);
    EXPECT_EQ(engine.state(), RecordEngine::State::idle);
    EXPECT_EQ(registry.calls, QStringList{QStringLiteral("closeWindow recordingControlBar")});
    ASSERT_TRUE(engine.currentRecordingConfig());
    EXPECT_TRUE(engine.currentRecordingConfig()->recordSystemAudio) << "the request stays for a later answer";

    engine.answerStorageWarning(RecordEngine::StorageWarningAnswer::continueAnyway);
    ASSERT_TRUE(waitForStart());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("WARNING User chose to continue recording despite insufficient storage space")));
    engine.cancelRecording();
}

// Going on despite the full disk never looks like the end of a recording to those watching the
// state, and records with the settings of the moment it was asked for; a set-up that cannot begin
// (a request without a display) leaves the engine idle, not waiting.
TEST_F(RecordingEngineTest, GoingOnDespiteAFullDiskStaysPendingUntilTheSetUpHasRun) {
    for (const bool withDisplay : {true, false}) {
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        RecordingConfig config = request();
        if (!withDisplay)
            config.displayId.clear();
        SettingsKeys::storageWarningThreshold.write(1e9);
        engine.startRecording(config);
        SettingsKeys::storageWarningThreshold.write(0.0);
        ASSERT_EQ(engine.state(), RecordEngine::State::askingForStorage);
        SettingsKeys::resolution.write(Resolution::Res720p);
        const auto resolutionBack = qScopeGuard([] { SettingsKeys::resolution.write(Resolution::Original); });
        QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
        QList<RecordEngine::State> states;
        const QMetaObject::Connection watching =
            QObject::connect(&engine, &RecordEngine::stateChanged, [&](RecordEngine::State state) { states << state; });
        engine.answerStorageWarning(RecordEngine::StorageWarningAnswer::continueAnyway);
        EXPECT_EQ(engine.state(), RecordEngine::State::askingForStorage);
        const RecordEngine::State settled = withDisplay ? RecordEngine::State::recording : RecordEngine::State::idle;
        EXPECT_TRUE(waitUntil([&] { return engine.state() == settled; }));
        QObject::disconnect(watching);
        EXPECT_EQ(states, QList<RecordEngine::State>{settled});
        if (engine.isRecording()) {
            engine.stopRecording();
            ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
            const auto frames =
                decodedFrames(QDir(finished.first().at(0).toString()).filePath(QStringLiteral("recorded_output.mp4")));
            ASSERT_FALSE(frames.empty());
            EXPECT_EQ(frames.back().second.size(), QSize(640, 480));
        }
        ASSERT_TRUE(waitUntil([this] { return engine.state() == RecordEngine::State::idle; }, std::chrono::seconds(10)));
    }
}

// Stand-ins for the optional recorders, behind the interfaces the engine drives.
class ToneMicrophone final : public MicrophoneRecording {
public:
    void setupAudioCapture() override {
        ++setups;
        RecordingStateManager::shared().setState(SourceState::preparing(), RecordingSource::microphone);
    }
    void startCapture(BufferSink sink) override {
        ++starts;
        startedBeforeWriters = !SCContext::screenTrack() && !SCContext::micTrack();
        m_running = true;
        m_thread = std::thread([this, sink = std::move(sink)] {
            std::this_thread::sleep_for(startDelay);
            qint64 next = monotonicNanoseconds();
            for (int index = 0; m_running; ++index, next += 20'000'000) {
                auto buffer = std::make_shared<AudioBuffer>();
                buffer->timestamp = next;
                buffer->sampleRate = 48000;
                buffer->channels = 1;
                buffer->samples = tone(660, 48000, 1, 960, qint64(index) * 960);
                sink(std::move(buffer));
                std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next + 40'000'000)));
            }
        });
    }
    void stopCapture() override {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        RecordingStateManager::shared().setState(SourceState::notStarted(), RecordingSource::microphone);
    }
    ~ToneMicrophone() override { stopCapture(); }

    int setups = 0;
    int starts = 0;
    bool startedBeforeWriters = false;
    std::chrono::milliseconds startDelay{0};

private:
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

// A camera that cannot be opened.
class MissingCamera final : public CameraRecording {
public:
    void startRecording(const CaptureDevice& camera, const QString& path, const RecordingSession&) override {
        requests << camera.id + QLatin1Char(' ') + QFileInfo(path).fileName();
        RecordingStateManager::shared().setState(SourceState::error(recordError(RecordError::setupFailed)), RecordingSource::camera);
    }
    void stopRecording() override { RecordingStateManager::shared().setState(SourceState::notStarted(), RecordingSource::camera); }
    QStringList requests;
};

// A tracker whose only event is the pointer's place at the start.
class StillPointerTracker final : public InputTracking {
public:
    explicit StillPointerTracker(QStringList& calls) : m_calls(calls) {}
    void startTracking() override {
        m_calls << QStringLiteral("start");
        RecordingStateManager::shared().setState(SourceState::preparing(), RecordingSource::mouse);
        RecordingStateManager::shared().admit(RecordingSource::mouse, monotonicNanoseconds());
    }
    Status stopTracking() override {
        m_calls << QStringLiteral("stop");
        RecordingStateManager::shared().setState(SourceState::notStarted(), RecordingSource::mouse);
        return {};
    }
    void triggerSyntheticMouseEvent() override { m_calls << QStringLiteral("synthetic"); }
    void setExcludedWindows(const QList<quint32>& windows) override {
        QStringList ids;
        for (const quint32 window : windows)
            ids << QString::number(window);
        m_calls << QStringLiteral("exclude ") + ids.join(QLatin1Char(' '));
    }

private:
    QStringList& m_calls;
};

// The microphone records beside the screen, a camera that fails is left out with a warning, and
// the tracker takes part; the application's termination finishes the recording.
TEST_F(RecordingEngineTest, RecordsTheOptionalSourcesThatWorkAndLeavesOutThoseThatFail) {
    LogCapture log;
    MovingWindow window(x.displayName(), QSize(100, 100), before);
    auto microphone = std::make_shared<ToneMicrophone>();
    auto camera = std::make_shared<MissingCamera>();
    QStringList trackerCalls;
    engine.setOptionalSources({[&] { return microphone; }, [&] { return camera; },
                               [&](const RecordingSession& session) {
                                   trackerCalls << QStringLiteral("create %1").arg(session.capture.encodedSize.width());
                                   return std::make_unique<StillPointerTracker>(trackerCalls);
                               }});
    RecordingConfig config = request();
    config.microphone = CaptureDevice{QStringLiteral("mic"), QStringLiteral("Microphone")};
    config.camera = CaptureDevice{QStringLiteral("/dev/video7"), QStringLiteral("Camera")};
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    // The windows the capture leaves out, and the control bar shown once the recording runs.
    registry.blockedWindows = {17};
    engine.startRecording(config);
    ASSERT_TRUE(waitForStart());
    const std::optional<qint64> firstFrame = RecordingStateManager::shared().recordingTime();
    ASSERT_TRUE(firstFrame);
    ASSERT_NE(engine.mouseTracker(), nullptr);
    registry.blockedWindows = {17, 23};
    registry.blockedWindowsChanged();
    engine.mouseTracker()->triggerSyntheticMouseEvent();
    // Recovery at this moment leaves the running recording alone.
    const RecoveryReport recovery = finishUnfinishedRecordings(FilePathManager::shared().projectsDirectory());
    EXPECT_EQ(recovery.busy, QStringList{engine.currentProjectDirectory().value_or(QString())});
    EXPECT_TRUE(recovery.finished.isEmpty());
    waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    const double recorded = nanosecondsToSeconds(monotonicNanoseconds() - *firstFrame);
    EXPECT_TRUE(engine.finishForTermination(std::chrono::seconds(10)));
    ASSERT_EQ(finished.count(), 1);
    engine.setOptionalSources({});
    // Kept and listed, but no editor starts loading in an application that ends.
    EXPECT_TRUE(registry.calls.filter(QStringLiteral("openProjectWindow")).isEmpty()) << registry.calls.join('\n').toStdString();
    EXPECT_FALSE(registry.calls.filter(QStringLiteral("addRecentFile")).isEmpty()) << registry.calls.join('\n').toStdString();

    const QDir folder(finished.first().at(0).toString());
    EXPECT_EQ(microphone->setups, 1);
    EXPECT_EQ(microphone->starts, 1);
    // It hears from the request on, as the screen does: what comes before the writers waits.
    EXPECT_TRUE(microphone->startedBeforeWriters);
    EXPECT_EQ(camera->requests, QStringList{QStringLiteral("/dev/video7 recorded_output_camera.mp4")});
    EXPECT_EQ(trackerCalls, (QStringList{QStringLiteral("create 640"), QStringLiteral("exclude 17"), QStringLiteral("start"),
                                         QStringLiteral("exclude 17 23"), QStringLiteral("synthetic"), QStringLiteral("stop")}));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("WARNING The camera source failed and is left out of the recording: setupFailed")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("INFO micInput markasfinished")));
    const auto video = MediaProbe::probe(folder.filePath(QStringLiteral("recorded_output.mp4")));
    const auto voice = MediaProbe::probe(folder.filePath(QStringLiteral("recorded_output_mic.m4a")));
    ASSERT_TRUE(video.hasValue() && voice.hasValue());
    // From the first frame, which may come before the start is announced, to the stop.
    EXPECT_NEAR(video->duration, recorded, 0.1);
    EXPECT_NEAR(voice->duration, video->duration, 0.1);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("recorded_output_system.m4a"))));
    // The editor learns which tracks there are: the microphone's, not the camera that failed.
    const auto project = readProjectInfo(folder.path());
    ASSERT_TRUE(project && project->recordMetaData);
    EXPECT_EQ(project->recordMetaData->recordedTracks, (RecordedTracks{true, false, false}));

    // The next request asks for no microphone: the microphone stays off.
    engine.setOptionalSources({[&] { return microphone; }, {}, {}});
    engine.startRecording(request());
    ASSERT_TRUE(waitUntil([&] { return notifications.count(NotificationName::recordingStarted) == 2; }));
    engine.cancelRecording();
    engine.setOptionalSources({});
    EXPECT_EQ(microphone->starts, 1);
}

// A start that fails once the microphone listens leaves no microphone behind: the next
// recording, asked without one, writes no microphone file and loses none.
TEST_F(RecordingEngineTest, AStartThatFailsLeavesNoMicrophoneForTheNextRecording) {
    auto microphone = std::make_shared<ToneMicrophone>();
    engine.setOptionalSources({[&] { return microphone; }, {}, {}});
    // A file where the projects folder belongs: the project cannot be made, after the sources
    // have started.
    const QString projects = FilePathManager::shared().projectsDirectory();
    const QString aside = projects + QStringLiteral(".aside");
    ASSERT_TRUE(!QFileInfo::exists(projects) || QDir().rename(projects, aside));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(projects).absolutePath()));
    {
        QFile blocker(projects);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QSignalSpy failed(&engine, &RecordEngine::recordingFailed);
    RecordingConfig withMicrophone = request();
    withMicrophone.microphone = CaptureDevice{QStringLiteral("mic"), QStringLiteral("Microphone")};
    engine.startRecording(withMicrophone);
    const bool startFailed = waitUntil([&] { return failed.count() == 1; });
    QFile::remove(projects);
    if (QFileInfo::exists(aside))
        QDir().rename(aside, projects);
    ASSERT_TRUE(startFailed);
    EXPECT_EQ(microphone->starts, 1);

    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    engine.startRecording(request());
    ASSERT_TRUE(waitForStart());
    engine.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    engine.setOptionalSources({});
    EXPECT_EQ(microphone->starts, 1);
    const QDir folder(finished.first().at(0).toString());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("recorded_output_mic.m4a"))));
    EXPECT_TRUE(finished.first().at(1).value<QList<Error>>().isEmpty());
    const auto project = readProjectInfo(folder.path());
    ASSERT_TRUE(project && project->recordMetaData);
    EXPECT_EQ(project->recordMetaData->recordedTracks, RecordedTracks{});
}

// A still screen sends one frame and then only "nothing changed" ticks; a source that becomes
// ready after that frame must still get the recording going.
TEST_F(RecordingEngineTest, StartsOnAStillScreenWhenASlowSourceComes) {
    auto microphone = std::make_shared<ToneMicrophone>();
    microphone->startDelay = std::chrono::milliseconds(400);
    engine.setOptionalSources({[&] { return microphone; }, {}, {}});
    RecordingConfig config = request();
    config.microphone = CaptureDevice{QStringLiteral("mic"), QStringLiteral("Microphone")};
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    engine.startRecording(config);
    ASSERT_TRUE(waitUntil([&] { return notifications.contains(NotificationName::recordingStarted); }));
    const std::optional<qint64> firstFrame = RecordingStateManager::shared().recordingTime();
    ASSERT_TRUE(firstFrame);
    waitUntil([] { return false; }, std::chrono::milliseconds(600));
    const double recorded = nanosecondsToSeconds(monotonicNanoseconds() - *firstFrame);
    engine.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
    engine.setOptionalSources({});
    const auto video = MediaProbe::probe(QDir(finished.first().at(0).toString()).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_TRUE(video.hasValue());
    EXPECT_NEAR(video->duration, recorded, 0.1);
}

// A full disk stops the recording through the ordinary stop: what was written is finished and
// the project kept, and the user is told.
TEST_F(RecordingEngineTest, StopsAndKeepsTheProjectWhenTheDiskFillsUp) {
    LogCapture log;
    MovingWindow window(x.displayName(), QSize(300, 300), before);
    QSignalSpy failed(&engine, &RecordEngine::recordingFailed);
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    engine.startRecording(request());
    ASSERT_TRUE(waitForStart());
    // From here on no file of this process may grow more than 10 kB past the screen file's size.
    const QString screenFile = QDir(engine.currentProjectDirectory().value_or(QString())).filePath(QStringLiteral("recorded_output.mp4"));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = rlim_t(QFileInfo(screenFile).size() + 10 * 1024);
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool stopped = waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10));
    setrlimit(RLIMIT_FSIZE, &previous);
    ASSERT_TRUE(stopped) << log.lines().join('\n').toStdString();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed.first().at(0).value<Error>().message.isEmpty());
    EXPECT_FALSE(finished.first().at(1).value<QList<Error>>().isEmpty());
    const QString video = QDir(finished.first().at(0).toString()).filePath(QStringLiteral("recorded_output.mp4"));
    const auto info = MediaProbe::probe(video);
    ASSERT_TRUE(info.hasValue()) << info.error().message.toStdString();
    EXPECT_GT(info->duration, 0.05);
    EXPECT_FALSE(RecordingFileFinisher::isUnfinished(video));
    EXPECT_EQ(registry.calls.first(), QStringLiteral("openProjectWindow %1 -").arg(finished.first().at(0).toString()));
}

// A screen that gives no frame within its three seconds leaves nothing to edit: the empty
// project goes, the recorder windows go back as after a cancel, no editor opens, and the user
// is told why.
TEST_F(RecordingEngineTest, AScreenThatNeverDeliversRemovesTheProjectAndSaysWhy) {
    LogCapture log;
    engine.setScreenSourceFactory([] { return std::make_shared<BlankScreen>(); });
    const auto restore = qScopeGuard([this] { engine.setScreenSourceFactory([] { return std::make_shared<X11ScreenSource>(); }); });
    QSignalSpy failed(&engine, &RecordEngine::recordingFailed);
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    QElapsedTimer clock;
    clock.start();
    engine.startRecording(request());
    ASSERT_EQ(engine.state(), RecordEngine::State::recording);
    const QString directory = engine.currentProjectDirectory().value_or(QString());
    ASSERT_TRUE(QFileInfo(directory).isDir());

    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, std::chrono::seconds(10)));
    EXPECT_GE(clock.elapsed(), 2900);
    const Error failure = failed.first().at(0).value<Error>();
    EXPECT_EQ(recordErrorKind(failure), RecordError::synchronizationFailed);
    EXPECT_EQ(failure.message, QStringLiteral("the screen capture delivered no picture for 3 seconds"));
    EXPECT_EQ(engine.state(), RecordEngine::State::idle);
    EXPECT_FALSE(engine.isRecording());
    EXPECT_FALSE(engine.currentProjectDirectory());
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(directory); }));
    EXPECT_TRUE(notifications.contains(NotificationName::recordingCanceled)) << notifications.join(' ').toStdString();
    EXPECT_FALSE(notifications.contains(NotificationName::recordingStarted));
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(registry.calls.filter(QStringLiteral("openProjectWindow")).isEmpty()) << registry.calls.join('\n').toStdString();
    EXPECT_TRUE(registry.calls.contains(QStringLiteral("showMainWindow")));
    EXPECT_TRUE(waitUntil([&] { return log.lines().contains(QStringLiteral("INFO Successfully deleted temporary recording project.")); }));
}

// A capture that ends by itself (the X server went away) stops the recording like a stop.
TEST_F(RecordingEngineTest, StopsWhenTheCaptureEndsByItself) {
    LogCapture log;
    QSignalSpy failed(&engine, &RecordEngine::recordingFailed);
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    engine.startRecording(request());
    ASSERT_TRUE(waitForStart());
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("ERROR Stream stopped with error: ")).size(), 1);
    // The screen stood still: its one frame is repeated at the last tick, so the video lasts as
    // long as the recording.
    const auto info = MediaProbe::probe(QDir(finished.first().at(0).toString()).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_TRUE(info.hasValue());
    EXPECT_GT(info->duration, 0.3);
    EXPECT_LT(info->duration, 3.0);
}

TEST_F(RecordingEngineTest, RecordsAnAreaAtItsOwnSize) {
    MovingWindow window(x.displayName(), QSize(100, 100), before);
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    RecordingConfig config = request();
    config.streamType = StreamType::Area;
    config.area = QRectF(100, 50, 321, 240); // points from the bottom-left corner
    engine.startRecording(config);
    ASSERT_TRUE(waitForStart());
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    engine.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
    const QString directory = finished.first().at(0).toString();
    const auto info = MediaProbe::probe(QDir(directory).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_TRUE(info.hasValue() && info->video.has_value());
    EXPECT_EQ(info->video->width, 320) << "rounded down to even";
    EXPECT_EQ(info->video->height, 240);
    const auto project = readProjectInfo(directory);
    ASSERT_TRUE(project.hasValue() && project->recordMetaData.has_value());
    EXPECT_EQ(project->recordMetaData->screenSize, QSizeF(640, 480)) << "the whole display";
    EXPECT_EQ(project->recordMetaData->streamType, StreamType::Area);
    const VideoConfigPtr parameters = ProjectManager::shared().videoConfig(directory);
    EXPECT_EQ(parameters->inputWidth, 320);
    EXPECT_EQ(parameters->streamType, StreamType::Area);
    EXPECT_EQ(parameters->area, QRectF(100, 50, 321, 240));
}

// The area is in the points of the windows that drew it: at two pixels per point (the
// application scaled by QT_SCALE_FACTOR on a display without Xft.dpi) it covers twice as many
// pixels each way, and "Original" records them all.
TEST_F(RecordingEngineTest, RecordsAnAreaInThePointsOfTheWindowsThatDrewIt) {
    MovingWindow window(x.displayName(), QSize(100, 100), before);
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    RecordingConfig config = request();
    config.pixelRatio = 2.0;
    config.streamType = StreamType::Area;
    config.area = QRectF(100, 50, 160, 120);
    engine.startRecording(config);
    ASSERT_TRUE(waitForStart());
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    engine.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
    const QString directory = finished.first().at(0).toString();
    const auto info = MediaProbe::probe(QDir(directory).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_TRUE(info.hasValue() && info->video.has_value());
    EXPECT_EQ(info->video->width, 320);
    EXPECT_EQ(info->video->height, 240);
    const auto project = readProjectInfo(directory);
    ASSERT_TRUE(project.hasValue() && project->recordMetaData.has_value());
    EXPECT_EQ(project->recordMetaData->scaleFactor, 2);
}

// The scale comes with the request, from the chosen display's screen; a request without one
// takes the server's own, 1 here (no Xft.dpi). A display that is gone, or a server that cannot
// be listed, leaves the default. The scale line comes first, before any failure to list or to
// find the display, and a recording that starts has it in its own log.
TEST_F(RecordingEngineTest, LogsTheScaleFactorAndWhereItCameFrom) {
    const spdlog::level::level_enum level = Logging::core().level();
    Logging::core().set_level(spdlog::level::trace);
    const auto restoreLevel = qScopeGuard([level] { Logging::core().set_level(level); });
    const auto restoreServer = qScopeGuard([this] { engine.setXDisplay(x.displayName()); });
    const QString noFilter = QStringLiteral("ERROR Failed to create display filter");
    const QString noList = QStringLiteral("ERROR Failed to get shareable content: ");
    enum class Display { recorded, gone, serverUnlisted };
    struct Case {
        std::optional<double> pixelRatio;
        Display display;
        QString scaleLine;
    };
    const Case cases[] = {
        {std::nullopt, Display::recorded, QStringLiteral("VERBOSE Display scale factor: 1")},
        {2.0, Display::recorded, QStringLiteral("VERBOSE Display scale factor: 2")},
        // A display not there has no mode to read a scale from.
        {std::nullopt, Display::gone, QStringLiteral("VERBOSE Using default scale factor: 1")},
        {2.0, Display::gone, QStringLiteral("VERBOSE Using default scale factor: 1")},
        {std::nullopt, Display::serverUnlisted, QStringLiteral("VERBOSE Using default scale factor: 1")},
        {2.0, Display::serverUnlisted, QStringLiteral("VERBOSE Using default scale factor: 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleLine.toStdString() + ", display " + std::to_string(int(c.display)));
        LogCapture log;
        QSignalSpy canceled(&engine, &RecordEngine::recordingCanceled);
        QSignalSpy failed(&engine, &RecordEngine::recordingFailed);
        RecordingConfig config = request();
        config.pixelRatio = c.pixelRatio;
        if (c.display == Display::gone)
            config.displayId = QStringLiteral("no-such-display");
        // A display name no server answers to: the displays cannot be listed.
        engine.setXDisplay(c.display == Display::serverUnlisted ? QStringLiteral(":4095") : x.displayName());
        engine.startRecording(config);
        if (c.display != Display::recorded) {
            ASSERT_EQ(failed.count(), 1);
        } else {
            ASSERT_EQ(engine.state(), RecordEngine::State::recording);
            // The recording's own log takes it too: it is told once that log is there.
            const std::optional<QString> project = engine.currentProjectDirectory();
            ASSERT_TRUE(project);
            const QString told = c.scaleLine.mid(QStringLiteral("VERBOSE ").size());
            EXPECT_TRUE(waitUntil([&] { return projectLogText(*project).contains(told); })) << projectLogText(*project).toStdString();
            engine.cancelRecording();
            ASSERT_TRUE(waitUntil([&] { return canceled.count() == 1; }, std::chrono::seconds(10)));
        }
        const QStringList lines = log.lines();
        static const QRegularExpression scaleLines(QStringLiteral("^VERBOSE (Display|Using default) scale factor: "));
        EXPECT_EQ(lines.filter(scaleLines), QStringList{c.scaleLine});
        const qsizetype scaleAt = lines.indexOf(c.scaleLine);
        const auto listFailure =
            std::find_if(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(noList); });
        const qsizetype noListAt = listFailure == lines.end() ? -1 : listFailure - lines.begin();
        EXPECT_EQ(noListAt >= 0, c.display == Display::serverUnlisted);
        EXPECT_EQ(lines.contains(noFilter), c.display != Display::recorded);
        if (c.display != Display::recorded) {
            EXPECT_LT(scaleAt, lines.indexOf(noFilter));
        }
        if (c.display == Display::gone) {
            EXPECT_LT(scaleAt, lines.indexOf(QStringLiteral("ERROR Specified display not found")));
        }
        if (noListAt >= 0) {
            EXPECT_LT(scaleAt, noListAt);
            EXPECT_LT(noListAt, lines.indexOf(noFilter));
        }
    }
}

// The capture's pixels are converted to the encoder's 4:2:0 as they come and scaled by the
// writer: at "720p" the 640 x 480 display is recorded at 960 x 720, and its colours are those
// of the screen, each where the screen shows it.
TEST_F(RecordingEngineTest, RecordsTheScreensColoursWhenTheResolutionScalesIt) {
    const QColor desktop(30, 60, 200);
    const QColor window(220, 30, 30);
    x.fillRoot(desktop);
    x.showWindow(QRect(320, 240, 320, 240), window);
    SettingsKeys::resolution.write(Resolution::Res720p);
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    engine.startRecording(request());
    const bool started = waitForStart();
    waitUntil([] { return false; }, std::chrono::milliseconds(500));
    engine.stopRecording();
    SettingsKeys::resolution.write(Resolution::Original);
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
    const auto frames = decodedFrames(QDir(finished.first().at(0).toString()).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_FALSE(frames.empty());
    const QImage& last = frames.back().second;
    ASSERT_EQ(last.size(), QSize(960, 720));
    for (const auto& [point, colour] : {std::pair{QPoint(200, 150), desktop}, std::pair{QPoint(720, 540), window},
                                        std::pair{QPoint(900, 120), desktop}}) {
        const QColor shown = last.pixelColor(point);
        EXPECT_NEAR(shown.red(), colour.red(), 12) << point.x() << "," << point.y();
        EXPECT_NEAR(shown.green(), colour.green(), 12) << point.x() << "," << point.y();
        EXPECT_NEAR(shown.blue(), colour.blue(), 12) << point.x() << "," << point.y();
    }
}

TEST_F(RecordingEngineTest, RecordsNothingWithoutADisplay) {
    LogCapture log;
    engine.startRecording(RecordingConfig{});
    EXPECT_EQ(engine.state(), RecordEngine::State::idle);
    EXPECT_FALSE(engine.currentProjectDirectory());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ERROR Failed to get display ID")));

    // A display that is gone is found before anything is made: no project is left and the user
    // is told.
    const QString projects = FilePathManager::shared().projectsDirectory();
    const auto projectFolders = [&] { return QDir(projects).entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
    const QStringList foldersBefore = projectFolders();
    QSignalSpy failed(&engine, &RecordEngine::recordingFailed);
    RecordingConfig gone = request();
    gone.displayId = QStringLiteral("no-such-display");
    engine.startRecording(gone);
    EXPECT_EQ(engine.state(), RecordEngine::State::idle);
    EXPECT_FALSE(engine.isRecording());
    EXPECT_FALSE(engine.currentProjectDirectory());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed.first().at(0).value<Error>().message.isEmpty());
    EXPECT_EQ(projectFolders(), foldersBefore);
    for (const QString& line : {QStringLiteral("ERROR Specified display not found"), QStringLiteral("ERROR Failed to create display filter"),
                                QStringLiteral("ERROR Failed to setup stream configuration"), QStringLiteral("INFO Cleanup completed")})
        EXPECT_TRUE(log.lines().contains(line)) << line.toStdString();
}

// Magenta: what no other window of these tests draws.
bool showsBarColour(const QImage& image) {
    for (int y = 0; y < image.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2) {
            if (qRed(line[x]) > 190 && qGreen(line[x]) < 70 && qBlue(line[x]) > 190)
                return true;
        }
    }
    return false;
}

// The registry's windows stay out of the video: a counter drawn beneath the control bar shows
// through it as it changes, and a camera preview opened during the recording is left out too.
TEST_F(RecordingEngineTest, LeavesTheApplicationsOwnWindowsOutOfTheVideo) {
    const QColor barColour(255, 0, 255);
    const QRect counterGeometry(80, 80, 320, 160);
    CounterWindow counter(x.displayName(), counterGeometry);
    const QRect barGeometry(160, 120, 200, 60);
    registry.blockedWindows = {x.showWindow(barGeometry, barColour)};
    QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
    engine.startRecording(request());
    ASSERT_TRUE(waitForStart());
    waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    // Announced before the server shows it, as the window registry does on a widget's show.
    const xcb_window_t preview = x.showWindow(QRect(420, 300, 160, 120), barColour, false);
    registry.blockedWindows.append(preview);
    registry.blockedWindowsChanged();
    x.mapWindow(preview);
    waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    engine.stopRecording();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));

    const auto frames = decodedFrames(QDir(finished.first().at(0).toString()).filePath(QStringLiteral("recorded_output.mp4")));
    ASSERT_GT(frames.size(), 20u);
    const QRect underBar = barGeometry.translated(-counterGeometry.topLeft());
    std::set<int> counts;
    int framesWithBar = 0;
    int framesWithoutCount = 0;
    for (const auto& [time, image] : frames) {
        if (time < 0.3) // the windows redraw once when the capture starts
            continue;
        framesWithBar += showsBarColour(image) ? 1 : 0;
        if (const std::optional<int> count = counter.countShown(image, underBar, {}, 40))
            counts.insert(*count);
        else
            ++framesWithoutCount;
    }
    EXPECT_EQ(framesWithBar, 0);
    EXPECT_EQ(framesWithoutCount, 0);
    EXPECT_GE(counts.size(), 5u) << "the counter does not change beneath the control bar";
    // Nothing but the desktop lies beneath the preview: a root of one colour, as a bare window
    // manager leaves it.
    const QColor shown = frames.back().second.pixelColor(500, 360);
    EXPECT_NEAR(shown.red(), 40, 12);
    EXPECT_NEAR(shown.green(), 120, 12);
    EXPECT_NEAR(shown.blue(), 40, 12);
}

// "desktopFilesIgnore" leaves the desktop's icon window out: the wallpaper shows in its place.
TEST_F(RecordingEngineTest, LeavesTheDesktopIconsOutWhenTheSettingSaysSo) {
    const QColor wallpaperLeft(30, 90, 200);
    const QColor wallpaperRight(200, 160, 40);
    const QColor icon(240, 240, 240);
    const QColor desktopBody(10, 10, 10);
    x.setWallpaper(wallpaperLeft, wallpaperRight);
    const xcb_window_t desktop = x.showWindow(QRect(0, 0, 640, 480), desktopBody, false);
    x.setWindowType(desktop, "_NET_WM_WINDOW_TYPE_DESKTOP");
    x.mapWindow(desktop);
    for (const bool ignore : {true, false}) {
        SCOPED_TRACE(ignore ? "icons hidden" : "icons shown");
        SettingsKeys::desktopFilesIgnore.write(ignore);
        QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
        engine.startRecording(request());
        ASSERT_TRUE(waitForStart());
        // The file manager draws its icons (again after the capture has redirected the windows).
        for (int step = 0; step < 6; ++step) {
            x.fillWindow(desktop, QRect(40, 40, 64, 64), icon);
            x.fillWindow(desktop, QRect(440, 40, 64, 64), icon);
            waitUntil([] { return false; }, std::chrono::milliseconds(150));
        }
        engine.stopRecording();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
        const auto frames = decodedFrames(QDir(finished.first().at(0).toString()).filePath(QStringLiteral("recorded_output.mp4")));
        ASSERT_FALSE(frames.empty());
        const QImage& last = frames.back().second;
        const auto near = [](QColor shown, QColor wanted) {
            return std::abs(shown.red() - wanted.red()) < 24 && std::abs(shown.green() - wanted.green()) < 24
                && std::abs(shown.blue() - wanted.blue()) < 24;
        };
        EXPECT_TRUE(near(last.pixelColor(72, 72), ignore ? wallpaperLeft : icon));
        EXPECT_TRUE(near(last.pixelColor(472, 72), ignore ? wallpaperRight : icon));
        EXPECT_TRUE(near(last.pixelColor(200, 300), ignore ? wallpaperLeft : desktopBody));
    }
    SettingsKeys::desktopFilesIgnore.reset();
}

// A requested camera that is missing, or that another application holds, is left out, and the
// user is told what happened: at once and among the finished recording's problems.
TEST_F(RecordingEngineTest, ListsAnOptionalSourceThatFailsAtSetUpAmongTheProblems) {
    auto busyDevice = std::make_shared<SyntheticCameraDevice>();
    busyDevice->streaming = true; // another application's stream
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CameraSource>()> open;
        QString message;
    };
    const Case cases[] = {
        {"missing", [] { return std::unique_ptr<CameraSource>(); }, QStringLiteral("the camera is not connected")},
        {"busy",
         [&] { return std::make_unique<SyntheticCameraSource>(CameraFormat{320, 240, 15, CameraPixelFormat::yuyv}, busyDevice); },
         QStringLiteral("the camera Camera cannot be opened: The camera does not start: ") +
             QString::fromLocal8Bit(std::strerror(EBUSY))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifications.clear();
        auto camera = std::make_shared<CameraRecorder>([&](const CaptureDevice&) { return c.open(); });
        engine.setOptionalSources({{}, [&] { return camera; }, {}});
        RecordingConfig config = request();
        config.camera = CaptureDevice{QStringLiteral("/dev/video7"), QStringLiteral("Camera")};
        QSignalSpy sourceFailed(&engine, &RecordEngine::sourceFailed);
        QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
        engine.startRecording(config);
        ASSERT_TRUE(waitForStart());
        ASSERT_EQ(sourceFailed.count(), 1);
        EXPECT_EQ(sourceFailed.first().at(0).toString(), recordingSourceName(RecordingSource::camera));
        EXPECT_EQ(sourceFailed.first().at(1).value<Error>().message, c.message);
        engine.stopRecording();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
        engine.setOptionalSources({});
        const QList<Error> problems = finished.first().at(1).value<QList<Error>>();
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems.first().message, c.message);
    }
    EXPECT_EQ(busyDevice->opens, 1);
}

// How the captures were set up, and why a source is left out, are in the recording's own log,
// though told before the recording had a folder.
TEST_F(RecordingEngineTest, TheRecordingsOwnLogTellsWhyItsMicrophoneIsLeftOut) {
    AudioDeviceManager::shared().setSelectedDeviceID(std::nullopt);
    auto microphone = std::make_shared<MicrophoneRecorder>([] { return std::make_unique<PulseAudioSource>(); });
    engine.setOptionalSources({[&] { return microphone; }, {}, {}});
    RecordingConfig config = request();
    config.microphone = CaptureDevice{QStringLiteral("mic"), QStringLiteral("Microphone")};
    QSignalSpy canceled(&engine, &RecordEngine::recordingCanceled);
    engine.startRecording(config);
    ASSERT_TRUE(waitForStart());
    const std::optional<QString> project = engine.currentProjectDirectory();
    ASSERT_TRUE(project);
    const QString log = projectLogText(*project);
    const qsizetype microphoneAt = log.indexOf(QStringLiteral("[ERROR] Unable to access microphone"));
    EXPECT_GE(microphoneAt, 0) << log.toStdString();
    EXPECT_GT(log.indexOf(QStringLiteral("[INFO] Screen capture of ")), microphoneAt) << log.toStdString();
    engine.cancelRecording();
    ASSERT_TRUE(waitUntil([&] { return canceled.count() == 1; }, std::chrono::seconds(10)));
    engine.setOptionalSources({});
}

// A recording keeps the display awake through the desktop's screen-saver service while the
// setting says so and lets it sleep again when it stops; with the setting off it asks nothing.
TEST_F(RecordingEngineTest, KeepsTheDisplayAwakeWhileRecordingOnlyWhenTheSettingSaysSo) {
    BusServices desktop(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    auto* screenSaver = new FakeScreenSaver;
    ASSERT_TRUE(desktop.offer(screenSaver, QStringLiteral("org.freedesktop.ScreenSaver"),
                              QStringLiteral("/org/freedesktop/ScreenSaver")));
    const auto restore = qScopeGuard([] { SettingsKeys::preventSleepDuringRecording.write(true); });
    for (const bool preventSleep : {true, false}) {
        SCOPED_TRACE(preventSleep ? "setting on" : "setting off");
        SettingsKeys::preventSleepDuringRecording.write(preventSleep);
        notifications.clear();
        QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
        engine.startRecording(request());
        ASSERT_TRUE(waitForStart());
        // Asked for on the preventer's own queue; the question waits for what was asked before.
        EXPECT_EQ(SleepPreventer::shared().isAssertionActive(), preventSleep);
        engine.stopRecording();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
        EXPECT_FALSE(SleepPreventer::shared().isAssertionActive());
        const QString expected = preventSleep ? QStringLiteral("Inhibit Quorvex Screen recording in progress | UnInhibit 42")
                                              : QString();
        EXPECT_EQ(screenSaver->takeCalls().join(QStringLiteral(" | ")).toStdString(), expected.toStdString());
    }
}

// A screen capture that hands the recording the frames of a script when the test says so: each
// a picture of one colour, stamped at its offset from the moment it was told.
class ScriptedScreen final : public ScreenSource {
public:
    struct Frame {
        double at; // in frame intervals
        QColor colour;
    };
    static constexpr qint64 interval = 1'000'000'000 / 30;

    explicit ScriptedScreen(QSize size) : m_size(size) {}
    ~ScriptedScreen() override { stop(); }

    Status start(const ScreenCaptureSettings&, FrameHandler onFrame, ErrorHandler) override {
        m_onFrame = std::move(onFrame);
        m_running = true;
        return {};
    }
    // From the capture thread, as a capture does; returns once the recording took every frame.
    void play(const QList<Frame>& script) {
        std::thread([this, script] {
            const qint64 start = monotonicNanoseconds();
            std::vector<QRgb> pixels(size_t(m_size.width()) * size_t(m_size.height()));
            quint64 sequence = 0;
            for (const Frame& scripted : script) {
                std::fill(pixels.begin(), pixels.end(), scripted.colour.rgb()); // B, G, R, X in memory
                auto frame = std::make_shared<ScreenFrame>();
                frame->timestamp = start + qint64(scripted.at * double(interval));
                frame->duration = interval;
                frame->sequenceNumber = sequence++;
                frame->size = m_size;
                frame->bytesPerLine = m_size.width() * 4;
                frame->pixels = reinterpret_cast<const uchar*>(pixels.data());
                m_onFrame(frame); // converts the pixels before it returns
            }
        }).join();
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    QSize frameSize() const override { return m_size; }
    QRect captureRect() const override { return QRect(QPoint(), m_size); }
    ScreenCaptureStatistics statistics() const override { return {}; }
    void setExcludedWindows(const QList<quint32>&) override {}

private:
    const QSize m_size;
    FrameHandler m_onFrame;
    std::atomic<bool> m_running{false};
};

// The screen path writes each frame once and in time order: a frame stamped at or before one
// already written (a repeat, one out of order) is left out.
TEST_F(RecordingEngineTest, WritesNoRepeatedOrEarlierScreenFrame) {
    std::shared_ptr<ScriptedScreen> screen;
    engine.setScreenSourceFactory([&] { return screen = std::make_shared<ScriptedScreen>(QSize(640, 480)); });
    const auto restore = qScopeGuard([this] { engine.setScreenSourceFactory([] { return std::make_shared<X11ScreenSource>(); }); });
    const QColor red(220, 30, 30), green(30, 200, 30), blue(30, 30, 220), white(230, 230, 230), grey(110, 110, 110);
    using Frame = ScriptedScreen::Frame;
    struct Case {
        const char* name;
        QList<Frame> delivered;
        QList<Frame> written;
    };
    QList<Frame> longRun;
    for (int index = 0; index < 24; ++index)
        longRun.append({double(index), index % 2 ? grey : white});
    QList<Frame> longRunThenOld = longRun;
    longRunThenOld.insert(23, {1, red}); // older than every one of the last twenty
    const Case cases[] = {
        {"in order", {{0, red}, {1, green}, {2, blue}, {3, white}}, {{0, red}, {1, green}, {2, blue}, {3, white}}},
        {"a repeated stamp", {{0, red}, {1, green}, {1, blue}, {2, white}}, {{0, red}, {1, green}, {2, white}}},
        {"one from before the last", {{0, red}, {2, green}, {1, blue}, {3, white}}, {{0, red}, {2, green}, {3, white}}},
        {"one from before the first", {{1, red}, {0, blue}, {2, green}}, {{1, red}, {2, green}}},
        {"one older than the last twenty", longRunThenOld, longRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
        engine.startRecording(request());
        ASSERT_EQ(engine.state(), RecordEngine::State::recording);
        ASSERT_TRUE(screen);
        screen->play(c.delivered);
        engine.stopRecording();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(10)));
        EXPECT_EQ(engine.lastStatistics().writerDroppedFrames, 0);
        const QString video = QDir(finished.first().at(0).toString()).filePath(QStringLiteral("recorded_output.mp4"));
        const auto frames = decodedFrames(video);
        ASSERT_EQ(qsizetype(frames.size()), c.written.size());
        const double first = c.written.first().at;
        for (qsizetype index = 0; index < c.written.size(); ++index) {
            const Frame& expected = c.written[index];
            const auto& [time, picture] = frames[size_t(index)];
            EXPECT_NEAR(time, (expected.at - first) / 30, 0.002) << "frame " << index;
            const QColor shown = picture.pixelColor(320, 240);
            EXPECT_TRUE(std::abs(shown.red() - expected.colour.red()) < 30 &&
                        std::abs(shown.green() - expected.colour.green()) < 30 &&
                        std::abs(shown.blue() - expected.colour.blue()) < 30)
                << "frame " << index << " shows " << shown.name().toStdString() << ", not "
                << expected.colour.name().toStdString();
        }
    }
}

} // namespace
} // namespace qv::test

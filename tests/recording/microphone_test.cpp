#include "recording/audio_manager.h"
#include "recording/mic_level_monitor.h"
#include "recording/microphone_recorder.h"
#include "recording/microphone_status_button.h"
#include "platform/audio/pulse_audio_source.h"

#include "audio/private_pulse_server.h"
#include "base/monotonic_clock.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "platform/media/media_probe.h"
#include "project/log_capture.h"
#include "recording/capture_configuration.h"
#include "recording/sc_context.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "support/posted_notifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace qv;

namespace {

std::vector<float> squareWave(double seconds) {
    std::vector<float> samples(size_t(seconds * 48000) * 2);
    for (size_t frame = 0; frame < samples.size() / 2; ++frame)
        samples[2 * frame] = samples[2 * frame + 1] = (frame / 480) % 2 ? 1.0f : -1.0f; // 50 Hz
    return samples;
}

using Posted = test::PostedNotifications;

QList<AudioDevice> devicesIn(const Notification& notification, const char* key) {
    return notification.userInfo.value(QLatin1String(key)).value<QList<AudioDevice>>();
}

// A microphone of the private sound server: a source fed by the sink "quorvex_mic_feed", so a
// tone played there is what the microphone hears.
class MicrophoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isRunning());
        for (const QString& key : {AudioSettingsKey::micDeviceID, AudioSettingsKey::selectedMicrophoneID,
                                   AudioSettingsKey::isMicrophoneEnabled, AudioSettingsKey::isSystemAudioEnabled})
            UserDefaults::removeValue(key);
        feedModule = server.pactl({"load-module", "module-null-sink", "sink_name=quorvex_mic_feed"}).trimmed();
        ASSERT_FALSE(feedModule.isEmpty());
        server.play(std::vector<float>(48000 / 5 * 2, 0.0f), QStringLiteral("quorvex_mic_feed"));
    }

    QString loadMicrophone() {
        return server
            .pactl({"load-module", "module-remap-source", "master=quorvex_mic_feed.monitor",
                    "source_name=quorvex_test_mic", "source_properties=device.description=QuorvexTestMic"})
            .trimmed();
    }

    test::PrivatePulseServer server{false};
    QString feedModule;
    const AudioDevice microphone{QStringLiteral("quorvex_test_mic"), QStringLiteral("QuorvexTestMic")};
};

} // namespace

TEST(MicLevelMonitorMath, SilenceFullScaleAndTheSmoothing) {
    const std::vector<float> silence(160, 0.0f);
    EXPECT_EQ(MicLevelMonitor::bufferLevel(silence.data(), silence.size()), 0.0);
    std::vector<float> square(160);
    for (size_t index = 0; index < square.size(); ++index)
        square[index] = index % 8 < 4 ? 1.0f : -1.0f;
    EXPECT_NEAR(*MicLevelMonitor::bufferLevel(square.data(), square.size()), 1.0, 1e-6);
    // −20 dBFS: two thirds of the way up.
    const std::vector<float> quiet(160, 0.1f);
    EXPECT_NEAR(*MicLevelMonitor::bufferLevel(quiet.data(), quiet.size()), 2.0 / 3, 1e-5);
    EXPECT_FALSE(MicLevelMonitor::bufferLevel(square.data(), 3));

    EXPECT_NEAR(MicLevelMonitor::smoothedLevel(0, 1), 0.2, 1e-6);  // fast attack
    EXPECT_NEAR(MicLevelMonitor::smoothedLevel(1, 0), 0.92, 1e-6); // slow release
    EXPECT_NEAR(MicLevelMonitor::smoothedLevel(0.5, 0.5), 0.5, 1e-6);
}

TEST(MicStatusButtonTest, InputsOfTheView) {
    MicStatusButton button;
    MicRecordButtonInputs none = button.buttonInputs();
    EXPECT_EQ(none.state, MicRecordButtonState::disabled);
    EXPECT_EQ(none.symbolName, QStringLiteral("mic.slash.fill"));
    EXPECT_FALSE(none.tint.isValid());
    button.setLevel(0.7);
    button.setRecordingState(RecordingUIState::recording);
    EXPECT_EQ(button.buttonInputs().level, 0.0);

    button.setSelectedMic(AudioDevice{"mic", "Mic"});
    struct Case {
        RecordingUIState recording;
        double level;
        MicRecordButtonState state;
        double shownLevel;
    };
    const Case cases[] = {
        {RecordingUIState::idle, 0.4, MicRecordButtonState::listening, 0.4},
        {RecordingUIState::recording, 0.4, MicRecordButtonState::recording, 0.4},
        {RecordingUIState::error, 1.5, MicRecordButtonState::recording, 1.0},
        {RecordingUIState::preparingToRecord, -0.2, MicRecordButtonState::recording, 0.0},
        {RecordingUIState::completed, 0.5, MicRecordButtonState::recording, 0.5},
    };
    for (const Case& c : cases) {
        button.setRecordingState(c.recording);
        button.setLevel(c.level);
        const MicRecordButtonInputs inputs = button.buttonInputs();
        EXPECT_EQ(inputs.state, c.state);
        EXPECT_EQ(inputs.level, c.shownLevel);
        EXPECT_EQ(inputs.symbolName, QStringLiteral("mic.fill"));
        EXPECT_EQ(inputs.tint, QColor(0x63, 0x66, 0xF1));
        EXPECT_EQ(inputs.brandColor, QColor(0x63, 0x66, 0xF1));
    }
}

TEST(MicStatusButtonTest, SilenceWarning) {
    using namespace std::chrono_literals;
    const MicStatusButton::Clock::time_point t0{};
    MicStatusButton button;
    button.setSelectedMic(AudioDevice{"mic", "Mic"});
    button.setLevel(0.0005, t0);
    button.setLevel(0.0004, t0 + 1s);
    EXPECT_FALSE(button.isSilent());
    button.setLevel(0.0006, t0 + 2100ms);
    EXPECT_TRUE(button.isSilent());
    EXPECT_EQ(button.buttonInputs().state, MicRecordButtonState::silent);
    button.setLevel(0.0006, t0 + 5s); // the same value on the next tick
    EXPECT_TRUE(button.isSilent());
    button.setSelectedMic(AudioDevice{"other", "Other"}); // another microphone clears it at once
    EXPECT_FALSE(button.isSilent());

    // A louder value between two quiet ones starts the wait over.
    button.setLevel(0.0005, t0 + 10s);
    button.setLevel(0.02, t0 + 11500ms);
    button.setLevel(0.0005, t0 + 12s);
    button.setLevel(0.0004, t0 + 13s);
    EXPECT_FALSE(button.isSilent());
    button.setLevel(0.0003, t0 + 14s);
    EXPECT_TRUE(button.isSilent());
    button.setLevel(0.5, t0 + 15s);
    EXPECT_FALSE(button.isSilent());

    // No meter runs while a recording has the microphone: its 0 is no silence, and a warning
    // from before goes.
    button.setLevel(0.0001, t0 + 20s);
    button.setLevel(0.0001, t0 + 23s);
    ASSERT_TRUE(button.isSilent());
    button.setRecordingState(RecordingUIState::recording);
    button.setUnmeasured();
    EXPECT_FALSE(button.isSilent());
    const MicRecordButtonInputs inputs = button.buttonInputs();
    EXPECT_EQ(inputs.state, MicRecordButtonState::recording);
    EXPECT_EQ(inputs.level, 0.0);
}

// Choosing a microphone prints what the recorder windows now show of it.
TEST_F(MicrophoneTest, ChoosingPrintsTheMicrophoneStateOnStandardOutput) {
    ASSERT_FALSE(loadMicrophone().isEmpty());
    AudioManager manager;
    struct Case {
        std::optional<AudioDevice> chosen;
        QString name;
        QString enabled;
    };
    for (const Case& c : {Case{microphone, microphone.name, QStringLiteral("true")},
                          Case{std::nullopt, QStringLiteral("无"), QStringLiteral("false")}}) {
        testing::internal::CaptureStdout();
        manager.selectMicrophone(c.chosen);
        const QStringList lines =
            QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines, (QStringList{QStringLiteral("当前麦克风状态："), QStringLiteral("- 选中的麦克风: ") + c.name,
                                      QStringLiteral("- 麦克风已启用: ") + c.enabled,
                                      QStringLiteral("- 可用麦克风列表: ") + microphone.name}));
    }
}

TEST_F(MicrophoneTest, ListedSelectedRememberedAndRemovedWithItsModule) {
    const QString module = loadMicrophone();
    ASSERT_FALSE(module.isEmpty());
    Posted devicesChanged(NotificationName::audioDevicesDidChange);
    Posted audioChanged(NotificationName::audioDidChange);

    auto manager = std::make_unique<AudioManager>();
    EXPECT_EQ(manager->availableMicrophones(), QList<AudioDevice>{microphone});
    ASSERT_EQ(devicesChanged.notifications.size(), 1); // the first list: everything is new
    EXPECT_EQ(devicesIn(devicesChanged.notifications[0], "addedDevices"), QList<AudioDevice>{microphone});
    EXPECT_FALSE(manager->selectedMicrophone());

    std::vector<AudioManager::AudioMode> modes;
    manager->onModeChange = [&](AudioManager::AudioMode mode) { modes.push_back(mode); };
    manager->selectMicrophone(microphone);
    manager->toggleSystemAudio();
    EXPECT_EQ(modes, (std::vector{AudioManager::AudioMode::microphoneOnly, AudioManager::AudioMode::both}));
    EXPECT_EQ(AudioDeviceManager::shared().selectedDevice(), microphone);
    ASSERT_EQ(audioChanged.notifications.size(), 2);
    EXPECT_EQ(audioChanged.notifications[0].userInfo.value("microphone").value<AudioDevice>(), microphone);
    EXPECT_TRUE(audioChanged.notifications[0].userInfo.value("isMicrophoneEnabled").toBool());

    // A new launch restores the choice.
    manager.reset();
    manager = std::make_unique<AudioManager>();
    EXPECT_EQ(manager->selectedMicrophone(), microphone);
    EXPECT_TRUE(manager->isMicrophoneEnabled());
    EXPECT_TRUE(manager->isSystemAudioEnabled());

    // Unplugged: the list says so, and the microphone is switched off.
    audioChanged.notifications.clear();
    devicesChanged.notifications.clear();
    server.pactl({"unload-module", module});
    ASSERT_TRUE(test::waitUntil([&] { return !audioChanged.notifications.isEmpty(); }));
    ASSERT_FALSE(devicesChanged.notifications.isEmpty());
    EXPECT_EQ(devicesIn(devicesChanged.notifications.last(), "removedDevices"), QList<AudioDevice>{microphone});
    EXPECT_FALSE(audioChanged.notifications.last().userInfo.value("microphone").isValid());
    EXPECT_FALSE(audioChanged.notifications.last().userInfo.value("isMicrophoneEnabled").toBool());
    EXPECT_FALSE(manager->selectedMicrophone());
    EXPECT_FALSE(AudioDeviceManager::shared().selectedDeviceID());
}

// A sound server that goes away takes every microphone with it for a while: the choice stays,
// and the list follows the server once it is back.
TEST_F(MicrophoneTest, KeepsTheChoiceWhileTheSoundServerIsGone) {
    ASSERT_FALSE(loadMicrophone().isEmpty());
    AudioManager manager;
    manager.selectMicrophone(microphone);

    server.stopServer();
    ASSERT_TRUE(test::waitUntil([&] { return manager.availableMicrophones().isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(manager.selectedMicrophone(), microphone);
    EXPECT_TRUE(manager.isMicrophoneEnabled());
    EXPECT_EQ(UserDefaults::value(AudioSettingsKey::selectedMicrophoneID).toString(), microphone.id);
    EXPECT_EQ(UserDefaults::value(AudioSettingsKey::isMicrophoneEnabled).toString(), QStringLiteral("true"));
    EXPECT_EQ(AudioDeviceManager::shared().selectedDeviceID(), std::optional(microphone.id));

    ASSERT_TRUE(server.startServer());
    ASSERT_FALSE(server.pactl({"load-module", "module-null-sink", "sink_name=quorvex_mic_feed"}).trimmed().isEmpty());
    ASSERT_FALSE(loadMicrophone().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return manager.availableMicrophones() == QList<AudioDevice>{microphone}; },
                                std::chrono::seconds(10)));
    EXPECT_EQ(manager.selectedMicrophone(), microphone);
    EXPECT_TRUE(manager.isMicrophoneEnabled());
}

TEST_F(MicrophoneTest, TheMeterShowsSilenceAsZeroAndFullScaleAsOne) {
    ASSERT_FALSE(loadMicrophone().isEmpty());
    std::atomic<int> capturesOpened = 0;
    MicLevelMonitor monitor([&] {
        ++capturesOpened;
        return std::make_unique<PulseAudioSource>();
    });
    const auto meterStreams = [&] {
        return server.pactl({"list", "short", "source-outputs"}).split(u'\n', Qt::SkipEmptyParts).size();
    };
    const qsizetype otherStreams = meterStreams();
    monitor.start(microphone);
    monitor.start(microphone); // the same device: nothing restarts
    server.play(std::vector<float>(48000 * 2, 0.0f), QStringLiteral("quorvex_mic_feed"));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_LT(monitor.level(), 0.01);
    EXPECT_EQ(capturesOpened, 1);
    EXPECT_EQ(meterStreams(), otherStreams + 1);
    server.play(squareWave(2.0), QStringLiteral("quorvex_mic_feed"));
    EXPECT_TRUE(test::waitUntil([&] { return monitor.level() > 0.95; })) << monitor.level();
    // None stops: the level drops to 0 and the capture closes.
    monitor.start(std::nullopt);
    EXPECT_EQ(monitor.level(), 0.0);
    EXPECT_TRUE(test::waitUntil([&] { return meterStreams() == otherStreams; }));
    EXPECT_EQ(capturesOpened, 1);
}

// A microphone that hears nothing from the very start never changes the meter's level from 0;
// the warning still comes on after the hold time, as the launcher feeds the button.
TEST_F(MicrophoneTest, AMicrophoneSilentFromTheStartRaisesTheWarning) {
    ASSERT_FALSE(loadMicrophone().isEmpty());
    server.play(std::vector<float>(48000 * 5 * 2, 0.0f), QStringLiteral("quorvex_mic_feed"));
    MicLevelMonitor monitor;
    MicStatusButton button;
    button.setSelectedMic(microphone);
    QObject::connect(&monitor, &MicLevelMonitor::levelMeasured, [&](double level) { button.setLevel(level); });
    QElapsedTimer clock;
    clock.start();
    monitor.start(microphone);
    ASSERT_TRUE(test::waitUntil([&] { return button.isSilent(); }));
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_EQ(monitor.level(), 0.0);
    EXPECT_EQ(button.buttonInputs().state, MicRecordButtonState::silent);
    server.play(squareWave(1.0), QStringLiteral("quorvex_mic_feed"));
    EXPECT_TRUE(test::waitUntil([&] { return !button.isSilent(); }));
}

TEST_F(MicrophoneTest, RecordsTheMicrophoneIntoItsFile) {
    ASSERT_FALSE(loadMicrophone().isEmpty());
    AudioDeviceManager::shared().setSelectedDeviceID(microphone.id);
    QTemporaryDir project(test::testHome() + QStringLiteral("/mic-XXXXXX"));
    const QString path = QDir(project.path()).filePath(QStringLiteral("recorded_output_mic.m4a"));
    auto writer = MediaFileWriter::create(recordingWriterSettings(path, std::nullopt, recordedAudioSettings()));
    ASSERT_TRUE(writer);
    RecordingStateManager& states = RecordingStateManager::shared();
    states.reset();
    SCContext::resetPauses();
    SCContext::setMicTrack(std::make_shared<RecordedAudioTrack>(RecordingSource::microphone, std::move(*writer)));
    states.setState(SourceState::preparing(), RecordingSource::screen);

    MicrophoneRecorder recorder([] { return std::make_unique<PulseAudioSource>(); });
    recorder.setupAudioCapture();
    EXPECT_EQ(states.state(RecordingSource::microphone), SourceState::preparing());
    test::LogCapture log;
    recorder.startCapture([track = SCContext::micTrack()](AudioBufferPtr buffer) { track->append(*buffer); });
    ASSERT_TRUE(recorder.isCapturing());
    // The log tells that the microphone's stream is on and its device delivers.
    const QStringList started = log.linesStartingWith(QStringLiteral("INFO Audio "));
    EXPECT_TRUE(started.contains(QStringLiteral("INFO Audio enabled: true"))) << started.join('\n').toStdString();
    EXPECT_TRUE(started.contains(QStringLiteral("INFO Audio active: true"))) << started.join('\n').toStdString();
    server.play(squareWave(1.5), QStringLiteral("quorvex_mic_feed"));
    ASSERT_TRUE(test::waitUntil([&] { return states.state(RecordingSource::microphone) == SourceState::ready(); }));
    states.admit(RecordingSource::screen, monotonicNanoseconds()); // the screen starts the recording
    test::waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    recorder.stopCapture();
    EXPECT_EQ(states.state(RecordingSource::microphone), SourceState::notStarted());
    const auto track = SCContext::micTrack();
    SCContext::setMicTrack(nullptr);
    ASSERT_TRUE(track->writer()->finish());

    const auto info = MediaProbe::probe(path);
    ASSERT_TRUE(info) << info.error().message.toStdString();
    ASSERT_TRUE(info->audio);
    EXPECT_EQ(info->audio->codec, QStringLiteral("aac"));
    EXPECT_EQ(info->audio->sampleRate, 44100);
    EXPECT_EQ(info->audio->channels, 2);
    EXPECT_GT(info->audio->duration, 0.4); // about a second, less the start on a loaded machine
    EXPECT_LT(info->audio->duration, 1.5);
    states.reset();
}

// A sound server that refuses us (here its cookie does not match, as a sandbox or the server's
// policy would refuse) is told as a denied microphone, whether it refuses the look-up of the
// chosen device or the capture itself; the microphone drops out and holds nothing back.
TEST_F(MicrophoneTest, ARefusingSoundServerIsToldAsAccessDenied) {
    ASSERT_FALSE(loadMicrophone().isEmpty());
    AudioDeviceManager::shared().setSelectedDeviceID(microphone.id);
    RecordingStateManager& states = RecordingStateManager::shared();
    for (const bool refusedAtSetUp : {true, false}) {
        SCOPED_TRACE(refusedAtSetUp ? "refused at set-up" : "refused at the start of the capture");
        states.reset();
        test::LogCapture log;
        MicrophoneRecorder recorder([] { return std::make_unique<PulseAudioSource>(); });
        if (refusedAtSetUp) {
            ASSERT_TRUE(server.refuseNewClients());
        }
        recorder.setupAudioCapture();
        if (!refusedAtSetUp) {
            ASSERT_TRUE(server.refuseNewClients());
        }
        recorder.startCapture([](AudioBufferPtr) {});
        server.acceptNewClients();
        EXPECT_FALSE(recorder.isCapturing());
        const std::optional<SourceState> state = states.state(RecordingSource::microphone);
        ASSERT_TRUE(state && state->is(SourceState::Kind::error));
        ASSERT_TRUE(state->failure);
        EXPECT_EQ(recordErrorKind(*state->failure), RecordError::deviceAccessDenied);
        EXPECT_TRUE(state->failure->message.contains(QStringLiteral("Access denied"))) << state->failure->message.toStdString();
        const QStringList errors = log.linesStartingWith(QStringLiteral("ERROR "));
        EXPECT_EQ(errors.value(0), QStringLiteral("ERROR Microphone access denied")) << errors.join('\n').toStdString();
        EXPECT_EQ(errors.filter(QStringLiteral("Microphone access denied")).size(), 1);
        EXPECT_TRUE(errors.filter(QStringLiteral("Unable to")).isEmpty()) << errors.join('\n').toStdString();
        states.setState(SourceState::preparing(), RecordingSource::screen);
        EXPECT_EQ(states.admit(RecordingSource::screen, 1'000'000'000).action, SampleAdmission::Action::startSession);
    }
    states.reset();
}

TEST_F(MicrophoneTest, WithoutAChosenMicrophoneItDropsOut) {
    ASSERT_FALSE(loadMicrophone().isEmpty());
    RecordingStateManager& states = RecordingStateManager::shared();
    states.reset();
    MicrophoneRecorder recorder([] { return std::make_unique<PulseAudioSource>(); });
    recorder.setupAudioCapture(); // "micDeviceID" unset: no other device is tried
    recorder.startCapture([](AudioBufferPtr) {});
    EXPECT_FALSE(recorder.isCapturing());
    const std::optional<SourceState> state = states.state(RecordingSource::microphone);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->is(SourceState::Kind::error));
    // It holds no other source back.
    states.setState(SourceState::preparing(), RecordingSource::screen);
    EXPECT_EQ(states.admit(RecordingSource::screen, 1'000'000'000).action, SampleAdmission::Action::startSession);
    states.reset();
}

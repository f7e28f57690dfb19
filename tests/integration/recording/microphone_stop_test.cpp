#include "recording/record_engine.h"

#include "audio/private_pulse_server.h"
#include "base/settings_keys.h"
#include "platform/audio/pulse_audio_source.h"
#include "platform/media/media_probe.h"
#include "platform/x11/x11_display_list.h"
#include "recording/audio_device_manager.h"
#include "recording/microphone_recorder.h"
#include "recording/mouse_tracker.h"
#include "recording/support/media_analysis.h"
#include "recording/support/moving_pointer.h"
#include "recording/support/test_window_registry.h"
#include "support/test_support.h"
#include "x11/private_x_server.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <mutex>

namespace qv::test {
namespace {

constexpr double toneHz = 523;

// A second capture of a source beside the recording's, with capture times: what the test's sound
// server gives any client of it. On a busy machine the server itself loses sound (a player that
// runs dry, a source waking up); the recording is measured against this, not against the tone.
class ReferenceCapture {
public:
    bool start(const QString& device) {
        AudioCaptureSettings settings;
        settings.deviceId = device;
        settings.streamName = QStringLiteral("reference");
        return bool(m_source.start(
            settings,
            [this](AudioBufferPtr buffer) {
                std::lock_guard lock(m_mutex);
                m_buffers.push_back(std::move(buffer));
            },
            [](const Error&) {}));
    }

    // How long (s) the tone sounds in what was captured from `from` until `to`.
    double toneSeconds(qint64 from, qint64 to, double hz) {
        std::vector<float> mono;
        int sampleRate = 0;
        std::lock_guard lock(m_mutex);
        for (const AudioBufferPtr& buffer : m_buffers) {
            sampleRate = buffer->sampleRate;
            for (int frame = 0; frame < buffer->frameCount(); ++frame) {
                const qint64 time = buffer->timestamp + qint64(frame) * 1'000'000'000 / buffer->sampleRate;
                if (time < from || time >= to)
                    continue;
                float sum = 0;
                for (int channel = 0; channel < buffer->channels; ++channel)
                    sum += buffer->samples[size_t(frame * buffer->channels + channel)];
                mono.push_back(sum / float(buffer->channels));
            }
        }
        return test::toneSeconds(mono, sampleRate, hz);
    }

private:
    std::mutex m_mutex;
    std::vector<AudioBufferPtr> m_buffers;
    // Last, so it goes first: the capture stops before the list its buffers go to is gone.
    PulseAudioSource m_source;
};

// A microphone of a private sound server (a remap of a null sink's monitor, a tone playing
// into that sink) and the real input tracker on a private display, while the pointer moves:
// a stop while buffers and events flow must finish every file without touching what the stop
// has already let go of, and keep the sound captured up to the stop, also on a busy machine.
TEST(MicrophoneStopTest, StopsWhileTheMicrophoneDeliversAndKeepsItsSound) {
    UserDefaults::registerLaunchDefaults();
    UserDefaults::setValue(QStringLiteral("frameRate"), 30);
    SettingsKeys::storageWarningThreshold.write(0.0);

    PrivateXServer x(QSize(640, 480));
    ASSERT_TRUE(x.isRunning());
    PrivatePulseServer pulse;
    ASSERT_TRUE(pulse.isRunning());
    ASSERT_FALSE(pulse.pactl({"load-module", "module-null-sink", "sink_name=quorvex_mic_feed"}).trimmed().isEmpty());
    ASSERT_FALSE(pulse
                     .pactl({"load-module", "module-remap-source", "master=quorvex_mic_feed.monitor",
                             "source_name=quorvex_test_mic", "source_properties=device.description=QuorvexTestMic"})
                     .trimmed()
                     .isEmpty());
    AudioDeviceManager::shared().setSelectedDeviceID(QStringLiteral("quorvex_test_mic"));

    const auto displays = X11DisplayList::displays(x.displayName());
    ASSERT_TRUE(displays.hasValue());
    TestWindowRegistry registry;
    RecordEngine& engine = RecordEngine::shared();
    engine.setXDisplay(x.displayName());
    auto microphone = std::make_shared<MicrophoneRecorder>([] { return std::make_unique<PulseAudioSource>(); });
    int trackers = 0;
    engine.setOptionalSources({[&] { return microphone; }, {},
                               [&](const RecordingSession& session) -> std::unique_ptr<InputTracking> {
                                   ++trackers;
                                   return MouseTracker::create(session);
                               }});
    RecordingConfig config;
    config.displayId = displays->first().id;
    config.microphone = CaptureDevice{QStringLiteral("quorvex_test_mic"), QStringLiteral("QuorvexTestMic")};

    ReferenceCapture reference;
    ASSERT_TRUE(reference.start(QStringLiteral("quorvex_test_mic")));
    constexpr int rounds = 6;
    // A long buffer: the player keeps the tone going on a busy machine.
    pulse.play(stereoTone(toneHz, 0.5, rounds * 6.0), QStringLiteral("quorvex_mic_feed"), 1000);
    MovingPointer pointer(x.displayName(), QPoint(320, 240), 150);
    waitUntil([] { return false; }, std::chrono::milliseconds(800)); // the tone reaches the microphone
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QSignalSpy finished(&engine, &RecordEngine::recordingFinished);
        engine.startRecording(config);
        ASSERT_EQ(engine.state(), RecordEngine::State::recording);
        ASSERT_TRUE(waitUntil([] { return RecordingStateManager::shared().state(RecordingSource::microphone) ==
                                          SourceState::recording(); }));
        const std::optional<qint64> start = RecordingStateManager::shared().recordingTime();
        ASSERT_TRUE(start);
        waitUntil([] { return false; }, std::chrono::milliseconds(600));
        ASSERT_TRUE(microphone->isCapturing()) << "the microphone must still deliver when the stop comes";
        engine.stopRecording();
        EXPECT_FALSE(microphone->isCapturing());
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(15)));
        EXPECT_TRUE(finished.first().at(1).value<QList<Error>>().isEmpty())
            << finished.first().at(1).value<QList<Error>>().value(0).message.toStdString();

        const QDir folder(finished.first().at(0).toString());
        const QString voice = folder.filePath(QStringLiteral("recorded_output_mic.m4a"));
        const auto video = MediaProbe::probe(folder.filePath(QStringLiteral("recorded_output.mp4")));
        const auto audio = MediaProbe::probe(voice);
        ASSERT_TRUE(video.hasValue() && audio.hasValue());
        EXPECT_NEAR(audio->duration, video->duration, 0.15);
        const double heard = reference.toneSeconds(*start, *start + qint64(video->duration * 1e9), toneHz);
        EXPECT_GT(heard, 0.0) << "the test's sound server gives no tone";
        EXPECT_GT(toneSeconds(voice, toneHz), heard - 0.1) << "the microphone file holds the tone the server gave";
        EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("recorded_output_mouse.json"))));
    }
    EXPECT_EQ(trackers, rounds);
    engine.setOptionalSources({});
    AudioDeviceManager::shared().setSelectedDeviceID(std::nullopt);
}

} // namespace
} // namespace qv::test

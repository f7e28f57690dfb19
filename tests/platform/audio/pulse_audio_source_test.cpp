#include "platform/audio/audio_level_meter.h"
#include "platform/audio/pulse_audio_device_list.h"
#include "platform/audio/pulse_audio_source.h"

#include "audio/private_pulse_server.h"
#include "base/monotonic_clock.h"
#include "recording/support/media_analysis.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <mutex>

namespace qv {
namespace {

// What a capture delivered, with the time each buffer arrived.
class BufferLog {
public:
    AudioSource::BufferHandler handler() {
        return [this](AudioBufferPtr buffer) {
            std::lock_guard lock(m_mutex);
            m_arrivals.push_back(monotonicNanoseconds());
            m_buffers.push_back(std::move(buffer));
        };
    }
    AudioSource::ErrorHandler errorHandler() {
        return [this](const Error& error) {
            m_lastCode = audioErrorCode(error).value_or(AudioErrorCode::failed);
            ++m_errors;
        };
    }
    std::vector<AudioBufferPtr> buffers() {
        std::lock_guard lock(m_mutex);
        return m_buffers;
    }
    std::vector<qint64> arrivals() {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }
    int errors() const { return m_errors; }
    AudioErrorCode lastErrorCode() const { return m_lastCode; }

private:
    std::mutex m_mutex;
    std::vector<AudioBufferPtr> m_buffers;
    std::vector<qint64> m_arrivals;
    std::atomic<int> m_errors{0};
    std::atomic<AudioErrorCode> m_lastCode{AudioErrorCode::failed};
};

// Capture time of the first sample louder than the threshold; 0 when there is none.
qint64 onsetTime(const std::vector<AudioBufferPtr>& buffers, float threshold) {
    for (const AudioBufferPtr& buffer : buffers) {
        for (size_t index = 0; index < buffer->samples.size(); ++index) {
            if (std::fabs(buffer->samples[index]) > threshold)
                return buffer->timestamp + qint64(index / size_t(buffer->channels)) * 1'000'000'000 / buffer->sampleRate;
        }
    }
    return 0;
}

// Level of the buffers that start within [from, to).
AudioLevel levelBetween(const std::vector<AudioBufferPtr>& buffers, qint64 from, qint64 to) {
    AudioBuffer joined;
    for (const AudioBufferPtr& buffer : buffers) {
        if (buffer->timestamp >= from && buffer->timestamp < to)
            joined.samples.insert(joined.samples.end(), buffer->samples.begin(), buffer->samples.end());
    }
    return AudioLevelMeter::measure(joined);
}

void wait(std::chrono::milliseconds duration) {
    test::waitUntil([] { return false; }, duration);
}

class PulseAudioSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<test::PrivatePulseServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_TRUE(server->isRunning()); }

    static inline std::unique_ptr<test::PrivatePulseServer> server;
    PulseAudioSource source;
    BufferLog log;
};

TEST_F(PulseAudioSourceTest, SystemAudioHearsTheDefaultOutputWithCaptureTimes) {
    ASSERT_TRUE(source.start(AudioCaptureSettings::systemAudio(), log.handler(), log.errorHandler()));
    EXPECT_EQ(source.sampleRate(), 48000);
    EXPECT_EQ(source.channels(), 2);
    EXPECT_EQ(source.deviceName(), test::PrivatePulseServer::sinkName() + QStringLiteral(".monitor"));
    wait(std::chrono::milliseconds(200));
    const qint64 played = monotonicNanoseconds();
    // A long buffer: a player that runs dry on a busy machine plays holes into the tone.
    server->play(test::stereoTone(440, 0.5, 1.0), test::PrivatePulseServer::sinkName(), 200);
    wait(std::chrono::milliseconds(1300));
    source.stop();
    server->waitForPlayback();

    const std::vector<AudioBufferPtr> buffers = log.buffers();
    const std::vector<qint64> arrivals = log.arrivals();
    ASSERT_GT(buffers.size(), 20u);
    // The tone cannot be captured before it was played; without the latency correction its
    // time would be the later moment of delivery. (pacat takes its time to start.)
    const qint64 onset = onsetTime(buffers, 0.05f);
    ASSERT_NE(onset, 0);
    EXPECT_GE(onset, played - 10'000'000);
    EXPECT_LE(onset, played + 1'000'000'000);
    EXPECT_NEAR(levelBetween(buffers, onset + 100'000'000, onset + 800'000'000).rms, 0.5 / std::sqrt(2.0), 0.03);
    EXPECT_LT(levelBetween(buffers, 0, onset - 20'000'000).rms, 0.001);

    for (size_t index = 0; index < buffers.size(); ++index) {
        const AudioBuffer& buffer = *buffers[index];
        EXPECT_EQ(buffer.sampleRate, 48000);
        EXPECT_EQ(buffer.channels, 2);
        // Delivered after its capture (give or take the few milliseconds by which the server's
        // latency estimate errs), within the stream's latency.
        EXPECT_LE(buffer.timestamp + buffer.duration(), arrivals[index] + 10'000'000);
        EXPECT_LT(arrivals[index] - buffer.timestamp, 300'000'000);
        if (index > 0) {
            const AudioBuffer& previous = *buffers[index - 1];
            EXPECT_NEAR(double(buffer.timestamp), double(previous.timestamp + previous.duration()), 1000.0) << index;
        }
    }
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(PulseAudioSourceTest, MicrophoneIsCapturedInItsOwnFormatUntilItGoesAway) {
    const QString module = server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                          QStringLiteral("source_name=quorvex_mono_mic"), QStringLiteral("rate=22050"),
                                          QStringLiteral("channels=1")})
                               .trimmed();
    ASSERT_FALSE(module.isEmpty());
    AudioCaptureSettings settings;
    settings.deviceId = QStringLiteral("quorvex_mono_mic");
    ASSERT_TRUE(source.start(settings, log.handler(), log.errorHandler()));
    EXPECT_EQ(source.sampleRate(), 22050);
    EXPECT_EQ(source.channels(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return log.buffers().size() >= 5; }));
    for (const AudioBufferPtr& buffer : log.buffers()) {
        EXPECT_EQ(buffer->sampleRate, 22050);
        EXPECT_EQ(buffer->channels, 1);
        EXPECT_EQ(AudioLevelMeter::measure(*buffer).peak, 0.0);
    }

    server->pactl({QStringLiteral("unload-module"), module});
    ASSERT_TRUE(test::waitUntil([&] { return log.errors() == 1; }));
    EXPECT_EQ(log.lastErrorCode(), AudioErrorCode::deviceGone);
    EXPECT_FALSE(source.isRunning());
    source.stop();
}

TEST_F(PulseAudioSourceTest, LevelMeterStreamReadsSilenceAndFullScale) {
    AudioCaptureSettings settings;
    settings.deviceId = test::PrivatePulseServer::sinkName() + QStringLiteral(".monitor");
    settings.sampleRate = 8000;
    settings.channels = 1;
    settings.bufferMilliseconds = 50;
    ASSERT_TRUE(source.start(settings, log.handler(), log.errorHandler()));
    wait(std::chrono::milliseconds(300));
    const qint64 played = monotonicNanoseconds();
    server->play(test::stereoTone(440, 1.0, 0.6), test::PrivatePulseServer::sinkName(), 200);
    wait(std::chrono::milliseconds(800));
    source.stop();
    server->waitForPlayback();

    const std::vector<AudioBufferPtr> buffers = log.buffers();
    const qint64 onset = onsetTime(buffers, 0.05f);
    ASSERT_NE(onset, 0);
    const AudioLevel silence = levelBetween(buffers, 0, played - 20'000'000);
    const AudioLevel tone = levelBetween(buffers, onset + 100'000'000, onset + 450'000'000);
    EXPECT_EQ(AudioLevelMeter::meterPosition(silence.rms), 0.0);
    EXPECT_NEAR(tone.peak, 1.0, 0.05);
    EXPECT_GT(AudioLevelMeter::meterPosition(tone.rms), 0.9);
}

TEST_F(PulseAudioSourceTest, RejectsMissingDevices) {
    struct Case {
        const char* label;
        QString deviceId;
    };
    const Case cases[] = {{"no device", QString()}, {"unknown device", QStringLiteral("quorvex_no_such_source")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioCaptureSettings settings;
        settings.deviceId = c.deviceId;
        const Status status = source.start(settings, log.handler(), log.errorHandler());
        ASSERT_FALSE(status);
        EXPECT_FALSE(status.error().message.isEmpty());
        EXPECT_FALSE(source.isRunning());
    }
}

// A server that refuses us is told apart from one that is missing: the capture and the device
// list both fail as denied, and once the server lets us in again the capture starts.
TEST_F(PulseAudioSourceTest, ARefusingServerIsAccessDenied) {
    ASSERT_TRUE(server->refuseNewClients());
    AudioCaptureSettings settings;
    settings.deviceId = test::PrivatePulseServer::sinkName() + QStringLiteral(".monitor");
    PulseAudioSource source;
    const Status started = source.start(settings, [](AudioBufferPtr) {}, [](const Error&) {});
    PulseAudioDeviceList list;
    const Status listed = list.start();
    server->acceptNewClients();
    ASSERT_FALSE(started);
    EXPECT_TRUE(isAudioAccessDenied(started.error())) << started.error().message.toStdString();
    EXPECT_TRUE(started.error().message.contains(QStringLiteral("Access denied"))) << started.error().message.toStdString();
    ASSERT_FALSE(listed);
    EXPECT_TRUE(isAudioAccessDenied(listed.error())) << listed.error().message.toStdString();

    ASSERT_TRUE(source.start(settings, [](AudioBufferPtr) {}, [](const Error&) {}));
    source.stop();
}

// The module of the server's own output, which takes the output away when unloaded.
QString sinkModule(const test::PrivatePulseServer& server) {
    for (const QString& line : server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}).split('\n'))
        if (line.contains(QStringLiteral("sink_name=") + test::PrivatePulseServer::sinkName()))
            return line.section(QLatin1Char('\t'), 0, 0);
    return {};
}

// The only output goes while its sound is recorded (its module unloaded; with another output the
// capture would move to that one): the capture ends, saying that the output went. On a server of
// its own, whose output it takes away.
TEST(PulseAudioOutputTest, SystemAudioEndsWithTheOnlyOutputItRecords) {
    test::PrivatePulseServer server(false);
    ASSERT_TRUE(server.isRunning());
    const QString module = sinkModule(server);
    ASSERT_FALSE(module.isEmpty());
    PulseAudioSource source;
    BufferLog log;
    ASSERT_TRUE(source.start(AudioCaptureSettings::systemAudio(), log.handler(), log.errorHandler()));
    EXPECT_EQ(source.deviceName(), test::PrivatePulseServer::sinkName() + QStringLiteral(".monitor"));
    server.pactl({QStringLiteral("unload-module"), module});
    ASSERT_TRUE(test::waitUntil([&] { return log.errors() == 1; }));
    EXPECT_EQ(log.lastErrorCode(), AudioErrorCode::outputGone);
    EXPECT_FALSE(source.isRunning());
    source.stop();
}

// The buffers from the index on, mixed to one channel.
std::vector<float> monoFrom(const std::vector<AudioBufferPtr>& buffers, size_t first) {
    std::vector<float> mono;
    for (size_t index = first; index < buffers.size(); ++index)
        for (int frame = 0; frame < buffers[index]->frameCount(); ++frame)
            mono.push_back(buffers[index]->samples[size_t(frame * buffers[index]->channels)]);
    return mono;
}

// The output whose sound is recorded goes while a microphone is there (the server's choice for
// the recording's new device): the microphone is never recorded as the system audio. Another
// output left takes over; with none, the capture ends saying the output went. The tones are
// whole cycles in every 10 ms, so one does not leak into the other's measure.
TEST(PulseAudioOutputTest, SystemAudioNeverRecordsAMicrophoneWhenItsOutputGoes) {
    constexpr double outputHz = 600;
    constexpr double microphoneHz = 400;
    constexpr double otherOutputHz = 800;
    const QString second = QStringLiteral("quorvex_second_sink");
    struct Case {
        const char* label;
        bool secondOutput;
    };
    for (const Case& c : {Case{"the only output", false}, Case{"one of two outputs", true}}) {
        SCOPED_TRACE(c.label);
        test::PrivatePulseServer server(false);
        ASSERT_TRUE(server.isRunning());
        const QString sinkArguments = QStringLiteral("rate=48000 format=float32le channels=2");
        if (c.secondOutput) {
            ASSERT_FALSE(server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                       QStringLiteral("sink_name=") + second, sinkArguments})
                             .isNull());
        }
        ASSERT_FALSE(server.pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                                   QStringLiteral("source_name=quorvex_sine_mic"), QStringLiteral("rate=48000"),
                                   QStringLiteral("frequency=%1").arg(microphoneHz)})
                         .isNull());
        const QString output = server.pactl({QStringLiteral("load-module"), QStringLiteral("module-sine"),
                                             QStringLiteral("sink=") + test::PrivatePulseServer::sinkName(),
                                             QStringLiteral("frequency=%1").arg(outputHz)});
        ASSERT_FALSE(output.isNull());
        const QString module = sinkModule(server);
        ASSERT_FALSE(module.isEmpty());

        PulseAudioSource source;
        BufferLog log;
        ASSERT_TRUE(source.start(AudioCaptureSettings::systemAudio(), log.handler(), log.errorHandler()));
        ASSERT_TRUE(test::waitUntil([&] { return test::toneSeconds(monoFrom(log.buffers(), 0), 48000, outputHz) > 0.2; }))
            << "the output's sound was not recorded";
        const size_t before = log.buffers().size();
        server.pactl({QStringLiteral("unload-module"), module});
        if (c.secondOutput) {
            ASSERT_TRUE(test::waitUntil([&] { return source.deviceName() == second + QStringLiteral(".monitor"); }));
            server.pactl({QStringLiteral("load-module"), QStringLiteral("module-sine"), QStringLiteral("sink=") + second,
                          QStringLiteral("frequency=%1").arg(otherOutputHz)});
            EXPECT_TRUE(test::waitUntil([&] { return test::toneSeconds(monoFrom(log.buffers(), before), 48000, otherOutputHz) > 0.2; }))
                << "the other output's sound was not recorded";
            EXPECT_EQ(log.errors(), 0);
            EXPECT_TRUE(source.isRunning());
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return log.errors() == 1; }));
            EXPECT_EQ(log.lastErrorCode(), AudioErrorCode::outputGone);
            EXPECT_FALSE(source.isRunning());
        }
        // Time for a moved stream to deliver the microphone.
        wait(std::chrono::milliseconds(500));
        source.stop();
        // A window or two where one device's sound meets the next's is loud at every frequency.
        EXPECT_LT(test::toneSeconds(monoFrom(log.buffers(), 0), 48000, microphoneHz), 0.05);
    }
}

TEST(PulseAudioSourceServerTest, NoServerIsAnError) {
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/quorvex-pulse");
    PulseAudioSource source;
    const Status status = source.start(AudioCaptureSettings::systemAudio(), [](AudioBufferPtr) {}, [](const Error&) {});
    qputenv("PULSE_SERVER", previous);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("PulseAudio")));
    EXPECT_FALSE(isAudioAccessDenied(status.error()));
}

TEST(AudioLevelMeterTest, MeasuresRmsAndPeak) {
    struct Case {
        const char* label;
        std::vector<float> samples;
        double rms;
        double peak;
    };
    std::vector<float> sine;
    for (int index = 0; index < 4800; ++index)
        sine.push_back(float(std::sin(2 * M_PI * 100 * index / 48000)));
    const Case cases[] = {
        {"silence", std::vector<float>(480, 0.0f), 0, 0},
        {"full-scale square", {1, -1, 1, -1, 1, -1}, 1, 1},
        {"full-scale sine", sine, 1 / std::sqrt(2.0), 1},
        {"half-scale negative", {-0.5f, -0.5f}, 0.5, 0.5},
        {"no samples", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AudioBuffer buffer;
        buffer.sampleRate = 48000;
        buffer.channels = 1;
        buffer.samples = c.samples;
        const AudioLevel level = AudioLevelMeter::measure(buffer);
        EXPECT_NEAR(level.rms, c.rms, 1e-4);
        EXPECT_NEAR(level.peak, c.peak, 1e-4);
    }
}

TEST(AudioLevelMeterTest, MeterSpansSixtyDecibels) {
    const std::pair<double, double> cases[] = {{0, 0}, {1e-10, 0}, {0.001, 0}, {0.01, 1.0 / 3}, {0.1, 2.0 / 3}, {1, 1}, {2, 1}};
    for (const auto& [level, position] : cases)
        EXPECT_NEAR(AudioLevelMeter::meterPosition(level), position, 1e-9) << level;
}

} // namespace
} // namespace qv

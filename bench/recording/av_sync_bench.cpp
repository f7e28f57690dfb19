// A/V alignment as a viewer sees it: a private X display flashes white at the instant each beep
// is heard on a private sound server, while the engine records the display at 60 frames per
// second with system audio and a microphone (a remap source of the same sink, so it hears the
// same beeps), with a pause in the middle. The recording is then exported at 60 fps, and each
// file is judged on its own: the time of the first frame showing a flash against the onset of
// its beep, allowing half a capture tick for the flash falling anywhere within one.
// The whole is done twice, with a player asking a short (20 ms) and a long (200 ms) latency of
// the server: the sink's latency follows what its clients ask, and the offset must not.
//
// Baseline: the instant each beep is rendered by the sink, from the playback stream's own
// latency report, and the flash drawn at that instant (X sync), in the same run.
// Target: |mean offset| ≤ 10 ms and no event beyond 20 ms, for system audio and microphone,
// before and after the pause, in the recording and in its export, with either player. Headline
// (last line): av_offset_ms, the mean of the worst of those sets over both players, with the
// largest single offset beside.
// Each set prints its events' offsets with their spread (lowest, median, highest), and the sets'
// means their spread over both players. One run of both players takes about a minute, and each
// set's figure is already the mean of a dozen events, so the whole is done once.
// Negative offsets: the sound comes before the picture.
#include "audio/private_pulse_server.h"
#include "base/monotonic_clock.h"
#include "base/settings_keys.h"
#include "av_sync_export.h"
#include "support/spread.h"
#include "platform/media/audio_file_reader.h"
#include "platform/media/video_frame_reader.h"
#include "platform/x11/x11_display_list.h"
#include "project/video_config.h"
#include "recording/audio_device_manager.h"
#include "recording/microphone_recorder.h"
#include "recording/record_engine.h"
#include "recording/support/test_window_registry.h"
#include "x11/private_x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using namespace qv;

namespace {

constexpr int frameRate = 60;
constexpr int sampleRate = 48000;
constexpr double beepHz = 2000;
constexpr double beepSeconds = 0.12;
constexpr double flashSeconds = 0.2;
const QSize screenSize(640, 360);

// The events, on the monotonic clock from the recording's start: beeps every 0.9 to 1.1 s, none
// near the pause.
constexpr double firstEvent = 1.0;
constexpr double pauseAt = 7.5;
constexpr double resumeAt = 8.7;
constexpr double stopAt = 15.0;

qint64 seconds(double s) {
    return qint64(std::llround(s * 1e9));
}

void sleepUntil(qint64 ns) {
    const qint64 now = monotonicNanoseconds();
    if (ns > now)
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns - now));
}

// Draws a white full-screen window at each instant handed to it, for flashSeconds.
class Flasher {
public:
    explicit Flasher(test::PrivateXServer& x) : m_x(x), m_thread([this] { run(); }) {}
    ~Flasher() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void flashAt(qint64 ns) {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(ns);
        }
        m_wake.notify_all();
    }
    std::vector<qint64> flashes() const {
        std::lock_guard lock(m_mutex);
        return m_flashes;
    }

private:
    void run() {
        for (;;) {
            qint64 at = 0;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
                if (m_pending.empty())
                    return;
                at = m_pending.front();
                m_pending.pop_front();
            }
            sleepUntil(at);
            const qint64 before = monotonicNanoseconds();
            const xcb_window_t window = m_x.showWindow(QRect(QPoint(0, 0), screenSize), Qt::white);
            m_x.sync();
            const qint64 shown = (before + monotonicNanoseconds()) / 2;
            {
                std::lock_guard lock(m_mutex);
                m_flashes.push_back(shown - at);
            }
            sleepUntil(at + seconds(flashSeconds));
            m_x.destroyWindow(window);
            m_x.sync();
        }
    }

    test::PrivateXServer& m_x;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<qint64> m_pending;
    std::vector<qint64> m_flashes; // how late each flash was drawn
    bool m_stopping = false;
    std::thread m_thread;
};

// Plays silence with beeps at planned instants through a playback stream of its own, and hands
// the instant each beep is heard (by the stream's latency report) to the flasher.
class BeepPlayer {
public:
    BeepPlayer(std::vector<qint64> plan, int latencyMilliseconds, Flasher& flasher)
        : m_plan(std::move(plan)), m_flasher(flasher) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, sampleRate, 2};
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(latencyMilliseconds) * 1000, &spec));
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(-1);
        int error = 0;
        m_stream = pa_simple_new(nullptr, "av_sync_bench", PA_STREAM_PLAYBACK, nullptr, "beeps", &spec, nullptr,
                                 &attributes, &error);
        if (m_stream)
            m_thread = std::thread([this] { run(); });
    }
    ~BeepPlayer() {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    bool isRunning() const { return m_stream != nullptr; }
    int beeps() const { return m_beeps; }

private:
    void run() {
        constexpr int chunkFrames = sampleRate / 200; // 5 ms
        std::vector<float> chunk(size_t(chunkFrames) * 2);
        size_t next = 0;
        qint64 beepFrame = -1; // frames into the running beep
        while (!m_stopping) {
            int error = 0;
            const qint64 queued = qint64(pa_simple_get_latency(m_stream, &error)) * 1000;
            const qint64 chunkStart = monotonicNanoseconds() + queued;
            std::optional<int> onset;
            if (next < m_plan.size() && m_plan[next] < chunkStart + seconds(double(chunkFrames) / sampleRate)) {
                onset = int(std::clamp<qint64>((m_plan[next] - chunkStart) * sampleRate / 1'000'000'000, 0, chunkFrames - 1));
                ++next;
            }
            for (int i = 0; i < chunkFrames; ++i) {
                if (onset && i == *onset)
                    beepFrame = 0;
                float value = 0;
                if (beepFrame >= 0) {
                    value = float(0.5 * std::sin(2 * M_PI * beepHz * double(beepFrame) / sampleRate));
                    if (++beepFrame >= qint64(beepSeconds * sampleRate))
                        beepFrame = -1;
                }
                chunk[size_t(i) * 2] = chunk[size_t(i) * 2 + 1] = value;
            }
            if (pa_simple_write(m_stream, chunk.data(), chunk.size() * sizeof(float), &error) < 0)
                return;
            if (onset) {
                const qint64 latency = qint64(pa_simple_get_latency(m_stream, &error)) * 1000;
                m_flasher.flashAt(monotonicNanoseconds() + latency - qint64(chunkFrames - *onset) * 1'000'000'000 / sampleRate);
                ++m_beeps;
            }
        }
    }

    pa_simple* m_stream = nullptr;
    std::vector<qint64> m_plan;
    Flasher& m_flasher;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_beeps{0};
    std::thread m_thread;
};

// Times (s) of the frames in which a point off the centre (clear of the pointer, inside the
// exported card) turns from dark to bright.
std::vector<double> flashTimes(const QString& path) {
    std::vector<double> times;
    auto reader = VideoFrameReader::open(path, VideoPixelFormat::bgra);
    if (!reader)
        return times;
    bool bright = false;
    for (;;) {
        auto frame = (*reader)->readFrame();
        if (!frame || !*frame)
            break;
        const VideoFrame& f = **frame;
        const uint8_t* pixel = f.pixels.data() + size_t(f.height * 3 / 10) * size_t(f.stride) + size_t(f.width * 3 / 10) * 4;
        const bool now = pixel[0] > 160 && pixel[1] > 160 && pixel[2] > 160;
        if (now && !bright)
            times.push_back(double(f.timeNs) / 1e9);
        bright = now;
    }
    return times;
}

// Times (s) at which a beep starts after at least 0.3 s of near-silence.
std::vector<double> beepOnsets(const QString& path) {
    std::vector<double> onsets;
    auto audio = AudioFileReader::decode(path, sampleRate, 1);
    if (!audio)
        return onsets;
    qint64 quietSince = 0;
    const auto& samples = audio->samples;
    for (qint64 i = 0; i < qint64(samples.size()); ++i) {
        const float level = std::fabs(samples[size_t(i)]);
        if (level > 0.1f && i - quietSince > qint64(0.3 * sampleRate))
            onsets.push_back(double(audio->timeNs) / 1e9 + double(i) / sampleRate);
        if (level > 0.02f)
            quietSince = i;
    }
    return onsets;
}

struct Offsets {
    std::vector<double> ms;
    double mean() const {
        double sum = 0;
        for (const double value : ms)
            sum += value;
        return ms.empty() ? 0 : sum / double(ms.size());
    }
    double largest() const {
        double largest = 0;
        for (const double value : ms)
            largest = std::max(largest, std::fabs(value));
        return largest;
    }
};

// Each flash paired with the beep onset nearest to it (within 0.2 s). A flash drawn late shows
// late by as much: with one lateness per flash, in order, each is taken off.
Offsets offsets(const std::vector<double>& flashes, const std::vector<double>& beeps, const std::vector<qint64>& lateness) {
    Offsets result;
    const double halfTick = 0.5 / frameRate;
    for (size_t k = 0; k < flashes.size(); ++k) {
        const double flash = flashes[k] - halfTick - (lateness.size() == flashes.size() ? double(lateness[k]) / 1e9 : 0);
        const auto nearest = std::min_element(beeps.cbegin(), beeps.cend(), [flash](double a, double b) {
            return std::fabs(a - flash) < std::fabs(b - flash);
        });
        if (nearest != beeps.cend() && std::fabs(*nearest - flash) < 0.2)
            result.ms.push_back((*nearest - flash) * 1000);
    }
    return result;
}

// The recording: the project's folder, or an empty string.
// `lateness`: how long after its beep each flash was drawn.
QString record(test::PrivateXServer& x, test::PrivatePulseServer& pulse, int playerLatencyMilliseconds,
               std::vector<qint64>& lateness) {
    const auto displays = X11DisplayList::displays(x.displayName());
    if (!displays)
        return {};
    test::TestWindowRegistry registry;
    RecordEngine& engine = RecordEngine::shared();
    engine.setXDisplay(x.displayName());
    engine.setOptionalSources({[] { return MicrophoneRecorder::shared(); }, {}, {}});
    AudioDeviceManager::shared().setSelectedDeviceID(QStringLiteral("quorvex_bench_mic"));
    RecordingConfig config;
    config.displayId = displays->first().id;
    config.recordSystemAudio = true;
    config.microphone = CaptureDevice{QStringLiteral("quorvex_bench_mic"), QStringLiteral("Bench microphone")};

    QString directory;
    QEventLoop loop;
    QObject::connect(&engine, &RecordEngine::recordingFinished, &loop, [&](const QString& folder, const QList<Error>& problems) {
        for (const Error& problem : problems)
            std::fprintf(stderr, "av_sync_bench: %s\n", qPrintable(problem.description()));
        directory = folder;
        loop.quit();
    });
    const qint64 requested = monotonicNanoseconds();
    engine.startRecording(config);
    std::vector<qint64> plan;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> spread(0.9, 1.1);
    for (double t = firstEvent; t < stopAt - 0.5; t += spread(random))
        if (t < pauseAt - 0.4 || t > resumeAt + 0.3)
            plan.push_back(requested + seconds(t));
    Flasher flasher(x);
    BeepPlayer player(plan, playerLatencyMilliseconds, flasher);
    if (!player.isRunning()) {
        std::fprintf(stderr, "av_sync_bench: no playback stream\n");
        return {};
    }
    QTimer::singleShot(int(pauseAt * 1000), Qt::PreciseTimer, [&] { engine.togglePause(); });
    QTimer::singleShot(int(resumeAt * 1000), Qt::PreciseTimer, [&] { engine.togglePause(); });
    QTimer::singleShot(int(stopAt * 1000), Qt::PreciseTimer, [&] { engine.stopRecording(); });
    loop.exec();
    pulse.waitForPlayback();
    lateness = flasher.flashes();
    const qint64 worst = lateness.empty() ? 0 : *std::max_element(lateness.cbegin(), lateness.cend());
    std::printf("events: %d beeps, %zu flashes (latest drawn %.1f ms after its beep; each offset allows for it)\n",
                player.beeps(), lateness.size(), double(worst) / 1e6);
    return directory;
}

// The mean of the worst set of one recording and its export, and the largest single offset.
struct Verdict {
    double mean = 0;
    double largest = 0;
    bool complete = false; // every set had events
};

// `means`: each set's mean offset is added to it.
std::optional<Verdict> recordAndJudge(test::PrivateXServer& x, test::PrivatePulseServer& pulse, int playerLatency,
                                      std::vector<double>& means) {
    std::vector<qint64> lateness;
    const QString directory = record(x, pulse, playerLatency, lateness);
    if (directory.isEmpty())
        return std::nullopt;
    const QDir folder(directory);
    const std::vector<double> recordedFlashes = flashTimes(folder.filePath(RecordedFileName::screenVideo));
    struct Set {
        const char* name;
        Offsets offsets;
    };
    std::vector<Set> sets{
        {"recording, system audio", offsets(recordedFlashes, beepOnsets(folder.filePath(RecordedFileName::systemAudio)), lateness)},
        {"recording, microphone", offsets(recordedFlashes, beepOnsets(folder.filePath(RecordedFileName::microphoneAudio)), lateness)},
    };
    const QString exported = exportForAvSync(directory, frameRate);
    if (!exported.isEmpty()) {
        const std::vector<double> flashes = flashTimes(exported);
        const std::vector<double> beeps = beepOnsets(exported);
        std::printf("export: %zu flashes, %zu beeps found\n", flashes.size(), beeps.size());
        sets.push_back({"export", offsets(flashes, beeps, lateness)});
    }

    const Set* worst = nullptr;
    double largest = 0;
    bool complete = sets.size() == 3;
    for (const Set& set : sets) {
        std::printf("%-24s %2zu events, mean %+6.1f ms, largest %5.1f ms:", set.name, set.offsets.ms.size(),
                    set.offsets.mean(), set.offsets.largest());
        for (const double value : set.offsets.ms)
            std::printf(" %+.0f", value);
        const bench::Spread spread = bench::spreadOf(set.offsets.ms);
        std::printf(" (min %+.1f, median %+.1f, max %+.1f)\n", spread.min, spread.median, spread.max);
        if (set.offsets.ms.empty()) {
            std::fprintf(stderr, "av_sync_bench: no events found in the %s\n", set.name);
            complete = false;
            continue;
        }
        means.push_back(set.offsets.mean());
        if (!worst || std::fabs(set.offsets.mean()) > std::fabs(worst->offsets.mean()))
            worst = &set;
        largest = std::max(largest, set.offsets.largest());
    }
    if (!worst)
        return std::nullopt;
    std::printf("player asking %d ms: mean %+.1f ms (max %.1f)\n", playerLatency, worst->offsets.mean(), largest);
    return Verdict{worst->offsets.mean(), largest, complete};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvex-session-bus");
    UserDefaults::registerLaunchDefaults();
    UserDefaults::setValue(QStringLiteral("frameRate"), frameRate);
    SettingsKeys::storageWarningThreshold.write(0.0);
    SettingsKeys::preventSleepDuringRecording.write(false);

    test::PrivateXServer x(screenSize);
    test::PrivatePulseServer pulse;
    if (!x.isRunning() || !pulse.isRunning()) {
        std::fprintf(stderr, "av_sync_bench: no private X display or sound server\n");
        return 1;
    }
    x.fillRoot(QColor(20, 20, 20));
    if (pulse.pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                     QStringLiteral("master=%1.monitor").arg(test::PrivatePulseServer::sinkName()),
                     QStringLiteral("source_name=quorvex_bench_mic")})
            .isNull()) {
        std::fprintf(stderr, "av_sync_bench: no microphone\n");
        return 1;
    }

    std::optional<Verdict> worst;
    bool complete = true;
    std::vector<double> means;
    for (const int playerLatency : {20, 200}) {
        std::printf("player asking %d ms:\n", playerLatency);
        const std::optional<Verdict> verdict = recordAndJudge(x, pulse, playerLatency, means);
        if (!verdict) {
            complete = false;
            continue;
        }
        complete = complete && verdict->complete;
        const double largest = std::max(verdict->largest, worst ? worst->largest : 0.0);
        if (!worst || std::fabs(verdict->mean) > std::fabs(worst->mean))
            worst = verdict;
        worst->largest = largest;
    }
    if (!worst)
        return 1;
    // Six sets (recording with system audio and with the microphone, and the export, for each
    // player): the spread of their means.
    bench::printSpread("av_offset_set_means_ms", means, 1, "sets");
    std::printf("av_offset_ms: %.1f (max %.1f)\n", worst->mean, worst->largest);
    return complete ? 0 : 1;
}

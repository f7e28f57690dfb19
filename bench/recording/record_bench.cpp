// Records 10 s of a headless 1920 × 1080 X display at 60 frames per second while a textured
// window moves across it, once with the recording engine and once with ffmpeg's x11grab
// (MIT-SHM) encoding with libx264 at the same preset, tune, thread count, average bit rate, VBV
// and key-frame interval. Each runs in a child process of its own, so their CPU time and peak
// memory are measured alike (wait4).
//
// Baseline: ffmpeg -f x11grab ... -c:v libx264 -preset ultrafast -tune zerolatency -threads N,
// same run, same content.
// Targets: no dropped frames at 1080p60; record_cpu_vs_ffmpeg (our CPU seconds over ffmpeg's)
// at most 0.95; our peak memory no higher than ffmpeg's; the file's first frame captured within
// 250 ms of the start request (start latency, on the capture's own monotonic stamps).
//
// Leaving a window out: the engine records again with a 400 × 60 window of its own (the size of
// the control bar) over the moving area, left out of the video, in pairs with the plain
// recording (plain first, then left out first, by turns) so that the machine's load falls on
// both alike.
// Target: left_out_window_cpu_ratio (our CPU seconds with the window over those without) at most
// 1.05. The X server's CPU seconds are shown beside, as it does the repainting.

#include "base/monotonic_clock.h"
#include "base/settings_keys.h"
#include "platform/media/media_probe.h"
#include "platform/x11/x11_display_list.h"
#include "recording/capture_configuration.h"
#include "recording/record_engine.h"
#include "recording/recording_state_manager.h"
#include "recording/support/test_window_registry.h"
#include "support/measured_child.h"
#include "x11/private_x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>


namespace {

using namespace qv;
using bench::ChildResult;
using bench::runMeasured;

constexpr int frameRate = 60;
constexpr int seconds = 10;
const QSize screenSize(1920, 1080);
const QSize windowSize(960, 540);

// A window with a noise texture that moves across the screen one step per frame interval.
class MovingTexture {
public:
    explicit MovingTexture(const QString& display) {
        m_connection = xcb_connect(display.toLatin1().constData(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_screen = screen;
        const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, screen->root_depth, pixmap, screen->root, uint16_t(windowSize.width()),
                          uint16_t(windowSize.height()));
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, pixmap, 0, nullptr);
        std::mt19937 random(7);
        const int rows = 32;
        std::vector<uint32_t> pixels(size_t(windowSize.width()) * rows);
        for (int y = 0; y < windowSize.height(); y += rows) {
            for (size_t index = 0; index < pixels.size(); ++index) {
                const int x = int(index % size_t(windowSize.width()));
                const uint32_t base = uint32_t((x * 255) / windowSize.width()) << 8 | uint32_t(y * 255 / windowSize.height());
                pixels[index] = base | (random() & 0x3f3f3f);
            }
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(windowSize.width()), uint16_t(rows), 0,
                          int16_t(y), 0, screen->root_depth, uint32_t(pixels.size() * 4), reinterpret_cast<uint8_t*>(pixels.data()));
        }
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {pixmap, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, uint16_t(windowSize.width()),
                          uint16_t(windowSize.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
        m_thread = std::thread([this] { run(); });
    }
    ~MovingTexture() {
        m_stopping = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }

private:
    void run() {
        int x = 0;
        int step = 6;
        while (!m_stopping) {
            x += step;
            if (x <= 0 || x >= screenSize.width() - windowSize.width())
                step = -step;
            const uint32_t position[] = {uint32_t(x), uint32_t(std::abs(x / 3 % 540))};
            xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
            std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
            // Twice per frame interval, so every capture tick finds the screen changed.
            std::this_thread::sleep_for(std::chrono::microseconds(1'000'000 / frameRate / 2));
        }
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// Frame ticks of the file's length, frames in it, and ticks at which nothing changed on the
// screen (our recorder writes no frame then: the one before still shows the screen).
struct Frames {
    qint64 expected = 0;
    qint64 written = 0;
    qint64 unchanged = 0;
    qint64 dropped() const { return std::max<qint64>(0, expected - written - unchanged); }
};

Frames framesOf(const QString& path) {
    Frames frames;
    const auto info = MediaProbe::probe(path);
    if (!info || !info->video)
        return frames;
    frames.written = info->video->frameCount;
    frames.expected = qint64(std::llround(info->video->duration * frameRate));
    return frames;
}

// Frame intervals without a frame of their own in a file (a gap of n intervals skips n - 1):
// dropped ticks and unchanged ones alike, split at one second, since a gap early in the file
// points at the start-up and one later at steady recording.
struct Gaps {
    qint64 firstSecond = 0;
    qint64 later = 0;
};

Gaps gapsOf(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    probe.waitForFinished(60'000);
    std::vector<double> times;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double time = line.trimmed().toDouble(&ok);
        if (ok)
            times.push_back(time);
    }
    std::sort(times.begin(), times.end());
    Gaps gaps;
    for (size_t index = 1; index < times.size(); ++index) {
        const qint64 skipped = std::llround((times[index] - times[index - 1]) * frameRate) - 1;
        if (skipped > 0)
            (times[index - 1] < 1.0 ? gaps.firstSecond : gaps.later) += skipped;
    }
    return gaps;
}

// A window of the recording process over the moving area, as the control bar is.
xcb_window_t showOwnWindow(xcb_connection_t* connection) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {0xff00ff, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 700, 300, 400, 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return window;
}

// The child: one recording of the engine, the path of its screen video on standard output.
int recordWithEngine(const QString& xDisplay, bool leaveWindowOut) {
    UserDefaults::registerLaunchDefaults();
    SettingsKeys::storageWarningThreshold.write(0.0);
    SettingsKeys::preventSleepDuringRecording.write(false);
    const auto displays = X11DisplayList::displays(xDisplay);
    if (!displays)
        return 1;
    test::TestWindowRegistry registry(displays->first().id);
    xcb_connection_t* ownWindows = xcb_connect(xDisplay.toLatin1().constData(), nullptr);
    if (leaveWindowOut)
        registry.blockedWindows = {showOwnWindow(ownWindows)};
    RecordEngine& engine = RecordEngine::shared();
    engine.setXDisplay(xDisplay);
    int exitCode = 1;
    qint64 requestedAt = 0;
    qint64 firstFrameAt = 0;
    QObject::connect(&engine, &RecordEngine::stateChanged, [&](RecordEngine::State state) {
        if (state == RecordEngine::State::stopping)
            firstFrameAt = RecordingStateManager::shared().recordingTime().value_or(0);
    });
    QObject::connect(&engine, &RecordEngine::recordingFinished, [&](const QString& directory, const QStringList& problems) {
        const RecordEngine::Statistics statistics = engine.lastStatistics();
        std::printf("%s\n%llu %llu %llu %llu %llu %.1f\n", qPrintable(QDir(directory).filePath(QStringLiteral("recorded_output.mp4"))),
                    static_cast<unsigned long long>(statistics.captureDroppedFrames),
                    static_cast<unsigned long long>(statistics.writerDroppedFrames),
                    static_cast<unsigned long long>(statistics.capturedFrames),
                    static_cast<unsigned long long>(statistics.idleFrames),
                    static_cast<unsigned long long>(statistics.copiedFrames), double(firstFrameAt - requestedAt) / 1e6);
        exitCode = problems.isEmpty() ? 0 : 1;
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, [&] {
        requestedAt = monotonicNanoseconds();
        engine.startRecording(RecordingConfig{});
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [&] { engine.stopRecording(); });
    });
    QCoreApplication::exec();
    xcb_disconnect(ownWindows);
    return exitCode;
}

// CPU seconds a process has used so far (user and system), from /proc.
double processCpuSeconds(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (QByteArray(argv[1]) == "--record" || QByteArray(argv[1]) == "--record-leaving-out")) {
        QCoreApplication application(argc, argv);
        return recordWithEngine(QString::fromLocal8Bit(argv[2]), QByteArray(argv[1]) == "--record-leaving-out");
    }
    QCoreApplication application(argc, argv);
    // The children keep their settings and projects in a home of their own.
    QTemporaryDir home;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvex-session-bus");

    test::PrivateXServer server(screenSize);
    if (!server.isRunning()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    MovingTexture content(server.displayName());

    // Plain and with a left-out window, in alternating pairs; the first plain one is the
    // recording reported against ffmpeg.
    struct Run {
        ChildResult result;
        double serverCpuSeconds = 0;
    };
    std::vector<Run> plainRuns;
    std::vector<Run> leftOutRuns;
    constexpr int pairs = 3;
    for (int pair = 0; pair < pairs; ++pair) {
        // Which goes first alternates, so that neither side always runs on a machine warmed up
        // (or loaded) by the other.
        for (const bool leaveOut : {pair % 2 == 1, pair % 2 == 0}) {
            const double serverBefore = processCpuSeconds(server.pid());
            Run run;
            run.result = runMeasured(QCoreApplication::applicationFilePath(),
                                     {leaveOut ? QStringLiteral("--record-leaving-out") : QStringLiteral("--record"), server.displayName()});
            run.serverCpuSeconds = processCpuSeconds(server.pid()) - serverBefore;
            if (!run.result.ok) {
                std::fprintf(stderr, "The recording failed\n");
                return 1;
            }
            (leaveOut ? leftOutRuns : plainRuns).push_back(run);
        }
    }
    const ChildResult& ours = plainRuns.front().result;
    const QList<QByteArray> lines = ours.output.split('\n');
    if (lines.size() < 2) {
        std::fprintf(stderr, "The recording failed\n");
        return 1;
    }
    Frames ourFrames = framesOf(QString::fromLocal8Bit(lines[0]));
    const Gaps ourGaps = gapsOf(QString::fromLocal8Bit(lines[0]));
    const QList<QByteArray> counts = lines[1].split(' ');
    ourFrames.unchanged = counts.value(3).toLongLong();

    RecordingDefaults defaults;
    defaults.frameRate = frameRate;
    const VideoEncoderSettings encoder = screenVideoSettings(screenSize, defaults);
    const QString ffmpegOutput = home.filePath(QStringLiteral("ffmpeg.mp4"));
    // The encoder exactly as ours is set up: preset, tune, threads, rate control, key frames.
    QStringList ffmpegArguments{
        QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-draw_mouse"),
        QStringLiteral("0"), QStringLiteral("-framerate"), QString::number(frameRate), QStringLiteral("-video_size"),
        QStringLiteral("%1x%2").arg(screenSize.width()).arg(screenSize.height()), QStringLiteral("-i"), server.displayName(),
        QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
        encoder.preset, QStringLiteral("-b:v"), QString::number(encoder.averageBitRate), QStringLiteral("-maxrate"),
        QString::number(encoder.averageBitRate * 3 / 2), QStringLiteral("-bufsize"), QString::number(encoder.averageBitRate * 2),
        QStringLiteral("-g"), QString::number(encoder.keyFrameInterval), QStringLiteral("-threads"), QString::number(encoder.threads)};
    if (encoder.lowLatency)
        ffmpegArguments << QStringLiteral("-tune") << QStringLiteral("zerolatency");
    ffmpegArguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-fps_mode")
                    << QStringLiteral("passthrough") << ffmpegOutput;
    const ChildResult ffmpeg = runMeasured(QStringLiteral("ffmpeg"), ffmpegArguments);
    if (!ffmpeg.ok) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    const Frames theirFrames = framesOf(ffmpegOutput);

    std::printf("%-8s %9s %9s %9s %12s %14s\n", "", "expected", "written", "dropped", "CPU seconds", "peak memory MB");
    std::printf("%-8s %9lld %9lld %9lld %12.2f %14.1f\n", "quorvex", ourFrames.expected, ourFrames.written, ourFrames.dropped(),
                ours.cpuSeconds, ours.peakMemoryMB);
    std::printf("%-8s %9lld %9lld %9lld %12.2f %14.1f\n", "ffmpeg", theirFrames.expected, theirFrames.written,
                theirFrames.dropped(), ffmpeg.cpuSeconds, ffmpeg.peakMemoryMB);
    std::printf("capture: %s complete, %s idle ticks (nothing changed), %s dropped (frame buffers full), %s copied "
                "out of the buffers while the encoder was behind; writer refused %s\n",
                counts.value(2).constData(), counts.value(3).constData(), counts.value(0).constData(),
                counts.value(4).constData(), counts.value(1).constData());
    std::printf("start latency: %s ms from the start request to the file's first frame\n", counts.value(5).constData());
    std::printf("intervals without a frame (dropped or unchanged) in our file: %lld in its first second, %lld later\n", ourGaps.firstSecond, ourGaps.later);
    // Pair by pair, so a change of the machine's load between pairs moves neither side alone;
    // the median pair is the figure. CPU per complete frame is shown too: a run that loses
    // frames to a loaded machine also spends less.
    const auto completeFrames = [](const Run& run) { return run.result.output.split('\n').value(1).split(' ').value(2).toDouble(); };
    std::vector<double> cpuRatios;
    std::vector<double> perFrameRatios;
    std::printf("one left-out 400 x 60 window over the moving area, plain / with it, in %d pairs:\n", pairs);
    for (size_t pair = 0; pair < plainRuns.size(); ++pair) {
        const Run& plain = plainRuns[pair];
        const Run& leftOut = leftOutRuns[pair];
        cpuRatios.push_back(leftOut.result.cpuSeconds / plain.result.cpuSeconds);
        perFrameRatios.push_back((leftOut.result.cpuSeconds / std::max(1.0, completeFrames(leftOut)))
                                 / (plain.result.cpuSeconds / std::max(1.0, completeFrames(plain))));
        std::printf("  our CPU seconds %.2f / %.2f (%.0f / %.0f complete frames), the X server's %.2f / %.2f\n",
                    plain.result.cpuSeconds, leftOut.result.cpuSeconds, completeFrames(plain), completeFrames(leftOut),
                    plain.serverCpuSeconds, leftOut.serverCpuSeconds);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("left-out window, our CPU per complete frame over the plain recording's: %.3f\n", median(perFrameRatios));
    std::printf("left_out_window_cpu_ratio: %.3f\n", median(cpuRatios));
    std::printf("record_cpu_vs_ffmpeg: %.3f\n", ours.cpuSeconds / ffmpeg.cpuSeconds);
    return 0;
}

// Records 10 s of a headless 1920 × 1080 X display at 60 frames per second while a textured
// window moves across it, in rounds of three: once with the recording engine, once with
// ffmpeg's x11grab (MIT-SHM) encoding with libx264 at the same preset, tune, thread count,
// average bit rate, VBV and key-frame interval, and once with the engine leaving a window out
// (below). Ours plain goes in the middle of each round, ffmpeg first and then last by turns, so a
// change of the machine's load falls on both sides of each comparison alike. Each runs in a
// child process of its own, so their CPU time and peak memory are measured alike (wait4). The
// x264 options each file records are compared, so both encoders are known to do the same work.
//
// Baseline: ffmpeg -f x11grab ... -c:v libx264 -preset ultrafast -tune zerolatency -threads N,
// in the same round, same content.
// Targets, each judged against ffmpeg in the same round, since a machine busy with other work
// slows and starves both: no more dropped frames than ffmpeg's (frame intervals of the file's
// length without a frame of their own, for either file), so none where ffmpeg drops none, in
// every round; record_cpu_vs_ffmpeg (our CPU seconds over ffmpeg's, median of the rounds'
// ratios) at most 0.95; peak memory over ffmpeg's (median of the rounds' ratios) at most 1; the
// file's first frame captured within 250 ms of the start request (median; on the capture's own
// monotonic stamps). Each figure's spread over the rounds (lowest, median, highest) is printed.
//
// Leaving a window out: the engine records again with a 400 × 60 window of its own (the size of
// the control bar) over the moving area, left out of the video, next to the plain recording of
// its round (after it, then before it, by turns). Two recordings of one kind differ by up to a
// tenth in CPU on a loaded machine, so the figure is the median of the rounds.
// Target: left_out_window_cpu_ratio (our CPU seconds with the window over those without) at most
// 1.05. The X server's CPU seconds are shown beside, as it does the repainting.
//
// Rounds: six (about 40 s each), up to nine while either CPU ratio's rounds lie more than a fifth
// apart and the rounds end within five minutes, so the whole of `make bench` stays within 20
// minutes on a loaded 8-core machine. The
// earlier ten plain recordings, eight left-out and three ffmpeg ones took longer for figures
// judged on three ffmpeg rounds only.

#include "base/memory_allocator.h"
#include "base/monotonic_clock.h"
#include "base/settings_keys.h"
#include "platform/media/media_probe.h"
#include "platform/x11/x11_display_list.h"
#include "recording/capture_configuration.h"
#include "recording/record_engine.h"
#include "recording/recording_state_manager.h"
#include "recording/support/test_window_registry.h"
#include "support/measured_child.h"
#include "support/spread.h"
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

// Frame intervals without a frame of their own in a file (a gap of n intervals skips n - 1):
// dropped ticks and unchanged ones alike, split at one second, since a gap early in the file
// points at the start-up and one later at steady recording.
struct Gaps {
    qint64 firstSecond = 0;
    qint64 later = 0;
};

// Frame ticks of the file's length, frames in it, ticks of the 60 Hz grid holding a frame, and
// ticks at which nothing changed on the screen (our recorder writes no frame then: the one before
// still shows the screen). Dropped is counted on the grid for both recorders alike: frames
// grabbed late and then in a burst to catch up (as x11grab does) fill fewer ticks than they
// number.
struct Frames {
    qint64 expected = 0;
    qint64 written = 0;
    qint64 ticksFilled = 0;
    qint64 unchanged = 0;
    Gaps gaps;
    qint64 dropped() const { return std::max<qint64>(0, expected - ticksFilled - unchanged); }
};

Frames framesOf(const QString& path) {
    Frames frames;
    const auto info = MediaProbe::probe(path);
    if (!info || !info->video)
        return frames;
    frames.written = info->video->frameCount;
    frames.expected = qint64(std::llround(info->video->duration * frameRate));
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
    std::vector<qint64> ticks;
    for (const double time : times)
        ticks.push_back(std::llround((time - times.front()) * frameRate));
    frames.ticksFilled = qint64(std::unique(ticks.begin(), ticks.end()) - ticks.begin());
    for (size_t index = 1; index < times.size(); ++index) {
        const qint64 skipped = std::llround((times[index] - times[index - 1]) * frameRate) - 1;
        if (skipped > 0)
            (times[index - 1] - times.front() < 1.0 ? frames.gaps.firstSecond : frames.gaps.later) += skipped;
    }
    return frames;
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
    test::TestWindowRegistry registry;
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
    QObject::connect(&engine, &RecordEngine::recordingFinished, [&](const QString& directory, const QList<Error>& problems) {
        const RecordEngine::Statistics statistics = engine.lastStatistics();
        std::printf("%s\n%llu %llu %llu %llu %.1f\n", qPrintable(QDir(directory).filePath(QStringLiteral("recorded_output.mp4"))),
                    static_cast<unsigned long long>(statistics.captureDroppedFrames),
                    static_cast<unsigned long long>(statistics.writerDroppedFrames),
                    static_cast<unsigned long long>(statistics.capturedFrames),
                    static_cast<unsigned long long>(statistics.idleFrames), double(firstFrameAt - requestedAt) / 1e6);
        exitCode = problems.isEmpty() ? 0 : 1;
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, [&] {
        requestedAt = monotonicNanoseconds();
        RecordingConfig config;
        config.displayId = displays->first().id;
        engine.startRecording(config);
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
        // The recording child's memory is set up as the application's is, for its peak memory
        // to be the application's.
        configureMemoryAllocator();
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

    RecordingDefaults defaults;
    defaults.frameRate = frameRate;
    const VideoEncoderSettings encoder = screenVideoSettings(screenSize, defaults);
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
                    << QStringLiteral("passthrough");

    // Rounds of three recordings: ours plain in the middle, ffmpeg's and ours with the left-out
    // window on either side, who goes first by turns, so that the machine's load in a round falls
    // on each side alike. Each figure is judged round by round against its partner in the round.
    struct Run {
        ChildResult result;
        double serverCpuSeconds = 0;
    };
    struct Round {
        Run plain;
        Run leftOut;
        ChildResult ffmpeg;
        QString ffmpegOutput;
    };
    const auto record = [&](bool leaveOut, Run& run) {
        const double serverBefore = processCpuSeconds(server.pid());
        run.result = runMeasured(QCoreApplication::applicationFilePath(),
                                 {leaveOut ? QStringLiteral("--record-leaving-out") : QStringLiteral("--record"), server.displayName()});
        run.serverCpuSeconds = processCpuSeconds(server.pid()) - serverBefore;
        return run.result.ok && run.result.output.split('\n').size() >= 2;
    };
    const auto recordWithFfmpeg = [&](Round& round) {
        round.ffmpeg = runMeasured(QStringLiteral("ffmpeg"), QStringList(ffmpegArguments) << round.ffmpegOutput);
        return round.ffmpeg.ok;
    };
    const auto counts = [](const Run& run) { return run.result.output.split('\n').value(1).split(' '); };
    const auto pathOf = [](const Run& run) { return QString::fromLocal8Bit(run.result.output.split('\n').value(0)); };
    const auto cpuRatio = [](const Round& round) { return round.plain.result.cpuSeconds / round.ffmpeg.cpuSeconds; };
    const auto leftOutRatio = [](const Round& round) {
        return round.leftOut.result.cpuSeconds / round.plain.result.cpuSeconds;
    };

    // Six rounds hold the medians steady on an idle machine; a loaded one, where a CPU ratio's
    // rounds lie further apart than a fifth, takes up to nine (a round takes about 40 s).
    constexpr int rounds = 6;
    constexpr int mostRounds = 9;
    constexpr double wideSpread = 1.2;
    // Extra rounds only while they would end within this much of the first round's start.
    constexpr qint64 budgetMs = 5 * 60 * 1000;
    std::vector<Round> done;
    const auto spreadIsWide = [&] {
        std::vector<double> againstFfmpeg, leftOut;
        for (const Round& round : done) {
            againstFfmpeg.push_back(cpuRatio(round));
            leftOut.push_back(leftOutRatio(round));
        }
        return bench::spreadOf(againstFfmpeg).width() > wideSpread || bench::spreadOf(leftOut).width() > wideSpread;
    };
    QElapsedTimer sinceStart;
    sinceStart.start();
    const auto withinBudget = [&] { return sinceStart.elapsed() * qint64(done.size() + 1) / qint64(done.size()) <= budgetMs; };
    while (int(done.size()) < rounds || (int(done.size()) < mostRounds && spreadIsWide() && withinBudget())) {
        const int index = int(done.size());
        Round round;
        round.ffmpegOutput = home.filePath(QStringLiteral("ffmpeg-%1.mp4").arg(index + 1));
        const bool ffmpegFirst = index % 2 == 0;
        bool ok = ffmpegFirst ? recordWithFfmpeg(round) : record(true, round.leftOut);
        ok = ok && record(false, round.plain);
        ok = ok && (ffmpegFirst ? record(true, round.leftOut) : recordWithFfmpeg(round));
        if (!ok) {
            std::fprintf(stderr, "A recording failed\n");
            return 1;
        }
        done.push_back(std::move(round));
    }

    std::printf("%-12s %9s %9s %9s %9s %12s %14s %12s\n", "", "expected", "written", "on ticks", "dropped", "CPU seconds",
                "peak memory MB", "start ms");
    std::vector<double> ourDropped, theirDropped, cpuRatios, memoryRatios, leftOutRatios, perFrameRatios, startLatencies;
    int roundsDroppingMore = 0;
    for (size_t index = 0; index < done.size(); ++index) {
        const Round& round = done[index];
        const Run& run = round.plain;
        Frames frames = framesOf(pathOf(run));
        frames.unchanged = counts(run).value(3).toLongLong();
        const Frames theirs = framesOf(round.ffmpegOutput);
        // No more dropped than ffmpeg's in the same round: none where ffmpeg dropped none.
        if (frames.dropped() > theirs.dropped())
            ++roundsDroppingMore;
        ourDropped.push_back(double(frames.dropped()));
        theirDropped.push_back(double(theirs.dropped()));
        cpuRatios.push_back(cpuRatio(round));
        memoryRatios.push_back(run.result.peakMemoryMB / round.ffmpeg.peakMemoryMB);
        startLatencies.push_back(counts(run).value(4).toDouble());
        std::printf("round %zu (%s first)\n", index + 1, index % 2 == 0 ? "ffmpeg" : "left-out window");
        std::printf("  quorvex    %9lld %9lld %9lld %9lld %12.2f %14.1f %12s   capture: %s complete, %s idle, %s lost (buffers "
                    "full); writer refused %s; intervals without a frame: %lld in the first second, %lld later\n",
                    frames.expected, frames.written, frames.ticksFilled, frames.dropped(), run.result.cpuSeconds, run.result.peakMemoryMB,
                    counts(run).value(4).constData(), counts(run).value(2).constData(), counts(run).value(3).constData(),
                    counts(run).value(0).constData(), counts(run).value(1).constData(), frames.gaps.firstSecond,
                    frames.gaps.later);
        std::printf("  ffmpeg     %9lld %9lld %9lld %9lld %12.2f %14.1f %12s   intervals without a frame: %lld in the first second, "
                    "%lld later\n",
                    theirs.expected, theirs.written, theirs.ticksFilled, theirs.dropped(), round.ffmpeg.cpuSeconds, round.ffmpeg.peakMemoryMB, "",
                    theirs.gaps.firstSecond, theirs.gaps.later);
        // CPU per complete frame is shown too: a run that loses frames to a loaded machine also
        // spends less.
        const auto completeFrames = [&](const Run& r) { return std::max(1.0, counts(r).value(2).toDouble()); };
        leftOutRatios.push_back(leftOutRatio(round));
        perFrameRatios.push_back((round.leftOut.result.cpuSeconds / completeFrames(round.leftOut))
                                 / (run.result.cpuSeconds / completeFrames(run)));
        std::printf("  left out   our CPU seconds %.2f (%.0f complete frames) against %.2f plain; the X server's %.2f "
                    "against %.2f\n",
                    round.leftOut.result.cpuSeconds, completeFrames(round.leftOut), run.result.cpuSeconds,
                    round.leftOut.serverCpuSeconds, run.serverCpuSeconds);
    }

    // Both encoders must do the same work: x264 writes its options into the stream.
    const auto x264Options = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray head = file.read(4 << 20);
        const qsizetype start = head.indexOf("options: ");
        return start < 0 ? QByteArray() : head.mid(start, head.indexOf('\0', start) - start);
    };
    const QList<QByteArray> ours = x264Options(pathOf(done.back().plain)).split(' ');
    const QList<QByteArray> theirs = x264Options(done.back().ffmpegOutput).split(' ');
    QStringList differences;
    for (const QByteArray& option : ours)
        if (!theirs.contains(option))
            differences << QString::fromLatin1(option);
    QStringList theirDifferences;
    for (const QByteArray& option : theirs)
        if (!ours.contains(option))
            theirDifferences << QString::fromLatin1(option);
    if (differences.isEmpty() && theirDifferences.isEmpty())
        std::printf("x264 options: the same in both files (%s)\n", x264Options(done.back().ffmpegOutput).constData());
    else
        std::printf("x264 options that differ: ours %s, ffmpeg's %s\n", qPrintable(differences.join(u' ')),
                    qPrintable(theirDifferences.join(u' ')));

    std::printf("spread of the rounds:\n");
    bench::printSpread("  our dropped frames", ourDropped, 0);
    bench::printSpread("  ffmpeg's dropped frames", theirDropped, 0);
    bench::printSpread("  CPU over ffmpeg's", cpuRatios);
    bench::printSpread("  peak memory over ffmpeg's", memoryRatios);
    bench::printSpread("  start latency ms", startLatencies, 1);
    bench::printSpread("  left-out window CPU over plain", leftOutRatios);
    bench::printSpread("  left-out window CPU per complete frame over plain", perFrameRatios);

    const auto verdict = [](bool met) { return met ? "met" : "not met"; };
    const bench::Spread cpu = bench::spreadOf(cpuRatios);
    const bench::Spread memory = bench::spreadOf(memoryRatios);
    const bench::Spread leftOut = bench::spreadOf(leftOutRatios);
    const bench::Spread start = bench::spreadOf(startLatencies);
    std::printf("target no more dropped frames than ffmpeg's in the same round (none where it drops none): %s (%d of %zu "
                "rounds dropped more)\n",
                verdict(roundsDroppingMore == 0), roundsDroppingMore, done.size());
    std::printf("target peak memory at most ffmpeg's: %s (%.3f, median of the rounds' ratios)\n", verdict(memory.median <= 1),
                memory.median);
    std::printf("target CPU at most 0.95 of ffmpeg's: %s (%.3f, median of the rounds' ratios)\n", verdict(cpu.median <= 0.95),
                cpu.median);
    std::printf("target start latency at most 250 ms: %s (%.1f ms median)\n", verdict(start.median <= 250), start.median);
    std::printf("target left-out window CPU at most 1.05 of the plain recording's: %s\n", verdict(leftOut.median <= 1.05));
    std::printf("left_out_window_cpu_ratio: %.3f\n", leftOut.median);
    std::printf("record_cpu_vs_ffmpeg: %.3f\n", cpu.median);
    return 0;
}

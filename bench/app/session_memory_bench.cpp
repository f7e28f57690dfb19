// A day of recordings in one process, as the application runs them: the recording engine records
// the test display for about a second and a half, started as the launcher starts it (the whole
// display and an area by turns, every third one paused for a moment, before every fourth one a
// recording thrown away); the editor it opens when the recording stops loads and draws its first
// preview frame, and its Save answer closes it. The windows and the engine are wired as the
// application wires them.
//
// After each cycle, once the editor is gone and the application's workers are idle, the
// process's resident memory is read, with the C library allocator's own account (mallinfo2): the
// bytes its blocks hold, and the free bytes in its arenas. Resident memory that grows while the
// bytes held stay flat is the allocator keeping freed memory, not a leak: malloc_trim() at the
// end shows how much of it was still kept.
//
// Target: resident memory grows by at most 0.5 MB per cycle over the 20 cycles after the third
// (the first ones load the graphics driver, the fonts, the decoders and the caches of a
// session): the slope of the least-squares line through the figures of cycles 3 to 23.
// Last line: `rss_growth_per_cycle_mb: <MB per cycle>`.
//
// `session_memory_bench <cycles>` runs that many cycles (at least five) instead, e.g. under a
// heap profiler.

#include "app/engine_wiring.h"
#include "app/window_makers.h"
#include "base/application_identity.h"
#include "base/memory_allocator.h"
#include "base/settings_keys.h"
#include "recording/record_engine.h"
#include "shell/window_manager.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/preview_widget.h"
#include "ui/recorder/recording_starter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <malloc.h>
#include <unistd.h>

using namespace qv;
using namespace std::chrono_literals;

namespace {

constexpr int warmUpCycles = 3;
constexpr int measuredCycles = 20;
constexpr double targetMB = 0.5;
constexpr auto recordingLength = 1500ms;

struct Memory {
    double residentMB = 0;
    // Of it: private pages (the heap, mappings, thread stacks), pages of files (libraries, the
    // graphics driver's code) and shared memory (window surfaces shared with the X server).
    double anonymousMB = 0, fileMB = 0, sharedMB = 0;
    double heldMB = 0;      // in blocks the program holds
    double arenaFreeMB = 0;  // free in the allocator's arenas, resident until given back
};

Memory memoryNow() {
    Memory memory;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly))
        memory.residentMB = double(statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE)) / 1e6;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            const double mb = fields.value(1).toDouble() * 1024 / 1e6;
            if (fields.value(0) == "RssAnon:")
                memory.anonymousMB = mb;
            else if (fields.value(0) == "RssFile:")
                memory.fileMB = mb;
            else if (fields.value(0) == "RssShmem:")
                memory.sharedMB = mb;
        }
    }
    const struct mallinfo2 info = mallinfo2();
    memory.heldMB = double(info.uordblks + info.hblkhd) / 1e6;
    memory.arenaFreeMB = double(info.fordblks) / 1e6;
    return memory;
}

// Runs the event loop until `done` holds, checked at every turn of a 20 ms timer; false at the
// deadline.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = 60s) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(deadline, &loop, [&] { loop.exit(1); });
    return loop.exec() == 0;
}

void runFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

RecordingConfig recordingOf(int cycle) {
    RecordingConfig config;
    config.displayId = QGuiApplication::primaryScreen()->name();
    if (cycle % 2 == 1) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        config.streamType = StreamType::Area;
        config.area = RecordingConfig::areaFromTopLeft(QRectF(100, 80, screen.width() / 2, screen.height() / 2),
                                                       screen.height());
    }
    return config;
}

// Started as the launcher starts it: the control bar opens on the primary display, then the
// engine records that display.
bool record(RecordEngine& engine, const RecordingConfig& config, bool pause) {
    std::optional<bool> started;
    RecordingStarter::shared().start(config, [&started](bool ok) { started = ok; });
    if (!waitFor([&] { return started.has_value(); }, 30s) || !*started)
        return false;
    if (pause) {
        runFor(recordingLength / 3);
        engine.togglePause();
        runFor(300ms);
        engine.togglePause();
    }
    runFor(pause ? recordingLength * 2 / 3 : recordingLength);
    return true;
}

// One recording thrown away: cancelled, its project deleted.
bool throwAway(RecordEngine& engine, int cycle) {
    bool canceled = false;
    const auto connection = QObject::connect(&engine, &RecordEngine::recordingCanceled, [&] { canceled = true; });
    bool ok = record(engine, recordingOf(cycle), false);
    engine.cancelRecording();
    ok = ok && waitFor([&] { return canceled && engine.state() == RecordEngine::State::idle; });
    QObject::disconnect(connection);
    return ok;
}

// One kept recording, opened in the editor when it stops, its first frame drawn, then saved and
// closed.
bool recordEditAndClose(RecordEngine& engine, WindowManager& windows, int cycle) {
    if (cycle % 4 == 3 && !throwAway(engine, cycle)) {
        std::fprintf(stderr, "cycle %d: the thrown-away recording did not end\n", cycle);
        return false;
    }
    QString project;
    const auto connection = QObject::connect(&engine, &RecordEngine::recordingFinished,
                                             [&](const QString& directory) { project = directory; });
    const bool recorded = record(engine, recordingOf(cycle), cycle % 3 == 2);
    engine.stopRecording();
    const bool finished = recorded && waitFor([&] { return !project.isEmpty(); });
    QObject::disconnect(connection);
    if (!finished) {
        std::fprintf(stderr, "cycle %d: the recording did not finish\n", cycle);
        return false;
    }
    QPointer<EditorWindow> editor =
        qobject_cast<EditorWindow*>(windows.window(WindowManager::projectIdentifier(project)));
    if (!editor) {
        std::fprintf(stderr, "cycle %d: no editor opened for %s\n", cycle, qPrintable(project));
        return false;
    }
    bool drawn = false;
    const bool loaded = waitFor([&] {
        if (!editor || editor->loadState() != EditorWindow::LoadState::loaded || !editor->editorLayout())
            return false;
        PreviewWidget* preview = editor->editorLayout()->previewColumn().preview();
        QObject::connect(preview, &PreviewWidget::currentFramesDrawn, preview, [&drawn] { drawn = true; });
        return true;
    });
    if (!loaded || !waitFor([&] { return drawn || !editor; })) {
        std::fprintf(stderr, "cycle %d: the editor drew no preview frame\n", cycle);
        return false;
    }
    editor->saveAndClose();
    if (!waitFor([&] { return editor.isNull(); })) {
        std::fprintf(stderr, "cycle %d: the editor did not close\n", cycle);
        return false;
    }
    // Deferred deletions end within the next turns, and what the editor hands the application's
    // workers at its end (its memory's release among them) within seconds.
    runFor(300ms);
    QThreadPool::globalInstance()->waitForDone(10'000);
    runFor(200ms);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    configureMemoryAllocator();
    setApplicationIdentity();
    // Settings, projects and logs in a home of the bench's own.
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvex-session-bus");

    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    const int cycles = argc > 1 ? std::max(5, std::atoi(argv[1])) : warmUpCycles + measuredCycles;

    UserDefaults::registerLaunchDefaults();
    SettingsKeys::storageWarningThreshold.write(0.0);
    SettingsKeys::preventSleepDuringRecording.write(false);
    WindowManager& windows = WindowManager::shared();
    WindowRegistry::setShared(&windows);
    installWindowMakers(windows);
    wireRecordingEngine(windows);
    RecordEngine& engine = RecordEngine::shared();

    const Memory idle = memoryNow();
    std::printf("idle: resident %.1f MB, held %.1f MB\n", idle.residentMB, idle.heldMB);
    std::vector<Memory> after;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (!recordEditAndClose(engine, windows, cycle)) {
            // Its log tells why.
            home.setAutoRemove(false);
            std::fprintf(stderr, "the application's log is in %s\n", qPrintable(home.filePath(QStringLiteral("XDG_STATE_HOME"))));
            return 1;
        }
        after.push_back(memoryNow());
        const Memory& now = after.back();
        std::printf("cycle %2d: resident %.1f MB (private %.1f, files %.1f, shared %.1f), held %.1f MB, free in the "
                    "arenas %.1f MB\n",
                    cycle + 1, now.residentMB, now.anonymousMB, now.fileMB, now.sharedMB, now.heldMB, now.arenaFreeMB);
        std::fflush(stdout);
    }

    // The growth per cycle from the third on: the slope of the least-squares line through the
    // cycles' figures, which one cycle caught in the middle of a release moves little.
    const size_t first = size_t(std::min(warmUpCycles, cycles - 2) - 1);
    const auto growth = [&](double Memory::*figure) {
        double meanX = 0, meanY = 0;
        const double n = double(after.size() - first);
        for (size_t i = first; i < after.size(); ++i) {
            meanX += double(i) / n;
            meanY += after[i].*figure / n;
        }
        double covariance = 0, variance = 0;
        for (size_t i = first; i < after.size(); ++i) {
            covariance += (double(i) - meanX) * (after[i].*figure - meanY);
            variance += (double(i) - meanX) * (double(i) - meanX);
        }
        return covariance / variance;
    };
    const Memory& to = after.back();
    const double residentGrowth = growth(&Memory::residentMB);
    const double heldGrowth = growth(&Memory::heldMB);
    std::printf("private_growth_per_cycle_mb: %.3f, files %.3f, shared %.3f\n", growth(&Memory::anonymousMB),
                growth(&Memory::fileMB), growth(&Memory::sharedMB));
    malloc_trim(0);
    const Memory trimmed = memoryNow();
    std::printf("held_growth_per_cycle_mb: %.3f (blocks the program holds, cycles %zu to %d)\n", heldGrowth, first + 1,
                cycles);
    std::printf("returned_by_malloc_trim_mb: %.1f (resident %.1f MB before, %.1f MB after; %.1f MB was free in the arenas)\n",
                to.residentMB - trimmed.residentMB, to.residentMB, trimmed.residentMB, to.arenaFreeMB);
    std::printf("target_rss_growth_per_cycle_0.5_mb: %.3f, %s\n", residentGrowth,
                residentGrowth <= targetMB ? "met" : "not met");
    std::printf("rss_growth_per_cycle_mb: %.3f\n", residentGrowth);
    return 0;
}

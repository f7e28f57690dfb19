// Exports of two generated projects at 1080p and 60 fps in the medium quality: decoding the
// recorded videos, composing every frame (background, card with shadow, camera overlay, cursor)
// on the offscreen renderer, reading it back and encoding it with x264 "veryfast", High
// profile, at the export's bit rate, with the audio mix in AAC.
// - moving: 30 s of a 1920 × 1080, 60 fps screen that changes every frame, a 640 × 360 camera
//   at 30 fps, a pointer always on the move.
// - still: 90 s of a 1280 × 720 screen that changes three times a second and is written
//   again every tenth of a second in between (as a recording of a still screen is), a pointer
//   that moves for one second in ten; no camera. (It was 3 minutes: the frames held in flight
//   are bounded and reach their peak within seconds, and nine of the pointer's ten-second
//   cycles time the repeated frames as well, at half the run time, which a busy machine needs
//   for `make bench` to end within 20 minutes.)
//
// Baseline, measured in the same run on the same files: ffmpeg doing the comparable work in
// one process — decode, scale the screen and lay it over the project's background picture (the
// scene's own, saved as a PNG: a flat colour would leave x264 far less to encode), scale and
// overlay the camera, encode with the same x264 preset, profile, bit rate, VBV and key-frame
// interval (two seconds), and AAC audio.
// Each export and each ffmpeg run is a child process of its own, so wall time, CPU time and
// peak memory are measured alike (wait4). The two run in turn, who goes first by turns, three
// rounds a case, up to five while the rounds' time ratios lie more than a fifth apart (a machine
// busy with other work slows both sides of a round alike, but not two rounds alike) and the
// benchmark is within six minutes of its start. Time and
// memory over ffmpeg's are the medians of the rounds' ratios, the other figures the rounds'
// medians; each ratio's spread (lowest, median, highest) is printed.
// - moving_pinned4: the moving case over 10 s, both sides pinned to four cores (taskset), as
//   on a smaller machine.
// Targets: each case's export time at most ffmpeg's (export_vs_ffmpeg ≤ 1.0; pinned, ≤ 1.3),
// and the still case's peak memory at most ffmpeg's (a long, mostly still recording is where
// frames held in flight add up); the others' memory is printed beside ffmpeg's as a figure.
// Headline (last line): export_vs_ffmpeg, the larger of the moving and still cases' time ratios.

#include "base/application_identity.h"
#include "base/logging.h"
#include "base/memory_allocator.h"
#include "export/export_bit_rate.h"
#include "export/export_request.h"
#include "export/renderer.h"
#include "platform/media/media_probe.h"
#include "project/project_info.h"
#include "project/project_manager.h"
#include "scene/scene3d.h"
#include "support/measured_child.h"
#include "support/recorded_project.h"
#include "support/spread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace qv;

namespace {

constexpr int frameRate = 60;
// Each case runs the export and ffmpeg in turn at least this many times, who goes first by
// turns: on a shared machine one run of either side moves by a tenth from one run to the next.
constexpr int rounds = 3;
// A case whose time ratios lie further apart than this (highest over lowest) takes more rounds,
// up to `mostRounds`, so that its median stands on more than one quiet round.
constexpr double wideSpread = 1.2;
constexpr int mostRounds = 5;
// Rounds beyond the first three are taken only while they would end within this much of the
// benchmark's start, so that the whole of `make bench` ends within 20 minutes on a busy machine.
constexpr qint64 extraRoundsBudgetMs = 6 * 60 * 1000;
QElapsedTimer sinceStart;

// The program and its arguments, run on the first `cores` cores only (0: on every core).
bench::ChildResult runPinned(int cores, const QString& program, const QStringList& arguments) {
    if (cores == 0)
        return bench::runMeasured(program, arguments);
    // taskset executes the program in its own process, so wait4 measures the program.
    return bench::runMeasured(QStringLiteral("taskset"),
                              QStringList{QStringLiteral("-c"), QStringLiteral("0-%1").arg(cores - 1), program} + arguments);
}

// The picture the project's scene shows behind the card, for ffmpeg to compose on.
bool saveBackground(const QString& project, const QString& path) {
    auto scene = Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project));
    const SceneNodePtr& background = scene->backgroundNode();
    return background && background->material && !background->material->image.isNull() &&
           background->material->image.save(path);
}

// "model name" of /proc/cpuinfo.
QString cpuModel() {
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return QStringLiteral("unknown");
}

// The child: one export, its pipeline figures on standard output.
int exportProject(const QString& project, const QString& output) {
    auto editor = Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project));
    const ExportOptions options{ResolutionOption::p1080, FrameRateOption::fps60, VideoQuality::medium};
    const ExportRequest request = ExportRequest::fromOptions(options, *editor, output);
    auto renderer = startExport(*editor, request);
    if (!renderer) {
        std::fprintf(stderr, "export_bench: %s\n", qPrintable(renderer.error().description()));
        return 1;
    }
    std::optional<ExportResult> result;
    QEventLoop loop;
    QObject::connect(renderer->get(), &Renderer::finished, [&](const ExportResult& r) {
        result = r;
        loop.quit();
    });
    loop.exec();
    if (!result->succeeded()) {
        std::fprintf(stderr, "export_bench: export failed: %s\n", qPrintable(result->error->description()));
        return 1;
    }
    const ExportPipelineStatistics statistics = (*renderer)->pipelineStatistics();
    std::printf("frames: %lld\n", static_cast<long long>(result->framesWritten));
    std::printf("frames_repeated: %lld\n", static_cast<long long>(statistics.writer.framesRepeated));
    std::printf("render_lanes: %d\n", statistics.renderLanes);
    std::printf("stage_decode_s: %.2f\n", statistics.decodeTime);
    std::printf("stage_render_s: %.2f (read-back wait %.2f)\n", statistics.renderTime, statistics.readbackWaitTime);
    std::printf("stage_encode_s: %.2f\n", statistics.writer.encoderBusyTime);
    std::printf("render_waiting_for_frames_s: %.2f\n", statistics.frameWaitTime);
    std::printf("render_waiting_for_encoder_s: %.2f\n", statistics.writer.waitingForEncoderTime);
    return 0;
}

// The same work for ffmpeg: the card at 80 % on the background picture, the camera at the
// bottom left, the same encoder settings.
QStringList ffmpegArguments(const QString& project, const QString& background, const QString& output,
                            const bench::RecordingCase& c,
                            qint64 bitRate) {
    const QDir dir(project);
    QStringList inputs{"-i", dir.filePath(RecordedFileName::screenVideo)};
    const int backgroundInput = c.camera ? 3 : 2;
    // The picture is decoded and scaled once, then repeated (an image input that loops would
    // decode the file again for every frame).
    QString filter = QStringLiteral("[%1:v]scale=1920:1080,format=yuv420p,loop=loop=-1:size=1[background];"
                                    "[0:v]scale=1536:864[screen];"
                                    "[background][screen]overlay=192:108:shortest=1")
                         .arg(backgroundInput);
    QString audio = QStringLiteral("1:a");
    if (c.camera) {
        inputs << "-i" << dir.filePath(RecordedFileName::cameraVideo);
        filter += QStringLiteral("[card];[1:v]scale=432:243[camera];[card][camera]overlay=48:789:eof_action=repeat");
        audio = QStringLiteral("2:a");
    }
    inputs << "-i" << dir.filePath(RecordedFileName::microphoneAudio);
    inputs << "-framerate" << QString::number(frameRate) << "-i" << background;
    return QStringList{"-hide_banner", "-loglevel", "error", "-y"} + inputs +
           QStringList{"-filter_complex", filter + QStringLiteral("[out]"), "-map", "[out]", "-map", audio,
                       "-r", QString::number(frameRate), "-c:v", "libx264", "-preset", "veryfast",
                       "-profile:v", "high", "-g", QString::number(2 * frameRate), "-b:v", QString::number(bitRate),
                       "-maxrate", QString::number(bitRate * 3 / 2), "-bufsize", QString::number(bitRate * 2),
                       "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ar", "44100", "-f", "mp4", output};
}

// One case: the export and ffmpeg in turn, `rounds` times or more; the median of the rounds' time
// ratios, or a negative value on failure.
double runCase(const QString& ffmpeg, const QString& work, const bench::RecordingCase& c, int pinnedCores,
               bool memoryTarget) {
    const QString project = QDir(work).filePath(QStringLiteral("%1.qvrx").arg(QLatin1String(c.name)));
    QDir().mkpath(project);
    const QString background = QDir(work).filePath(QStringLiteral("%1-background.png").arg(QLatin1String(c.name)));
    if (!bench::makeRecordedProject(ffmpeg, project, c) || !saveBackground(project, background))
        return -1;
    const qint64 bitRate = exportAverageBitRate(1920, 1080, frameRate, rawValue(VideoQuality::medium));
    const QStringList ffmpegRun = ffmpegArguments(
        project, background, QDir(work).filePath(QStringLiteral("%1-ffmpeg.mp4").arg(QLatin1String(c.name))), c, bitRate);
    std::vector<bench::ChildResult> ours;
    std::vector<bench::ChildResult> theirs;
    std::vector<double> ratios;
    const auto exportRound = [&] {
        ours.push_back(runPinned(pinnedCores, QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--export"), project,
                                  QDir(work).filePath(QStringLiteral("%1-export.mp4").arg(QLatin1String(c.name)))}));
        if (!ours.back().ok)
            std::fprintf(stderr, "export_bench: the %s export failed\n", c.name);
        return ours.back().ok;
    };
    const auto ffmpegRound = [&] {
        theirs.push_back(runPinned(pinnedCores, ffmpeg, ffmpegRun));
        if (!theirs.back().ok)
            std::fprintf(stderr, "export_bench: ffmpeg failed on the %s case\n", c.name);
        return theirs.back().ok;
    };
    const auto anotherRound = [&] {
        if (int(ratios.size()) < rounds)
            return true;
        const qint64 roundMs = qint64((ours.back().wallSeconds + theirs.back().wallSeconds) * 1000);
        return int(ratios.size()) < mostRounds && bench::spreadOf(ratios).width() > wideSpread &&
               sinceStart.elapsed() + roundMs <= extraRoundsBudgetMs;
    };
    while (anotherRound()) {
        const bool exportFirst = ratios.size() % 2 == 0;
        if (!(exportFirst ? exportRound() && ffmpegRound() : ffmpegRound() && exportRound()))
            return -1;
        ratios.push_back(ours.back().wallSeconds / theirs.back().wallSeconds);
    }
    const auto figures = [](const std::vector<bench::ChildResult>& runs, double bench::ChildResult::*figure) {
        std::vector<double> values;
        for (const bench::ChildResult& run : runs)
            values.push_back(run.*figure);
        return values;
    };
    const auto medianOf = [&](const std::vector<bench::ChildResult>& runs, double bench::ChildResult::*figure) {
        return bench::spreadOf(figures(runs, figure)).median;
    };
    std::vector<double> memoryRatios;
    QStringList shown;
    for (size_t round = 0; round < ratios.size(); ++round) {
        memoryRatios.push_back(ours[round].peakMemoryMB / theirs[round].peakMemoryMB);
        shown << QString::number(ratios[round], 'f', 2);
    }
    // The figures only, not the log lines the export prints on its way; the first round's.
    static const QRegularExpression figure(QStringLiteral("^[a-z_]+: "));
    for (const QByteArray& line : ours.front().output.trimmed().split('\n'))
        if (figure.match(QString::fromUtf8(line)).hasMatch())
            std::printf("%s_%s\n", c.name, line.constData());
    // Medians of the rounds from here on, each with its spread.
    const double ratio = bench::spreadOf(ratios).median;
    const double memoryRatio = bench::spreadOf(memoryRatios).median;
    std::printf("%s_round_ratios: %s (export first in rounds 1, 3, 5)\n", c.name, qPrintable(shown.join(QLatin1Char(' '))));
    const auto spread = [&](const char* figureName, const std::vector<double>& values, int decimals) {
        bench::printSpread(qPrintable(QStringLiteral("%1_%2").arg(QLatin1String(c.name), QLatin1String(figureName))), values,
                           decimals);
    };
    spread("export_vs_ffmpeg_spread", ratios, 2);
    spread("export_s", figures(ours, &bench::ChildResult::wallSeconds), 2);
    spread("ffmpeg_s", figures(theirs, &bench::ChildResult::wallSeconds), 2);
    std::printf("%s_export_cpu_s: %.2f\n", c.name, medianOf(ours, &bench::ChildResult::cpuSeconds));
    std::printf("%s_ffmpeg_cpu_s: %.2f\n", c.name, medianOf(theirs, &bench::ChildResult::cpuSeconds));
    std::printf("%s_export_peak_mb: %.1f\n", c.name, medianOf(ours, &bench::ChildResult::peakMemoryMB));
    std::printf("%s_ffmpeg_peak_mb: %.1f\n", c.name, medianOf(theirs, &bench::ChildResult::peakMemoryMB));
    spread("memory_vs_ffmpeg_spread", memoryRatios, 2);
    const double target = pinnedCores > 0 ? 1.3 : 1.0;
    std::printf("%s_export_vs_ffmpeg: %.2f (target <= %.1f: %s)\n", c.name, ratio, target, ratio <= target ? "met" : "missed");
    if (memoryTarget)
        std::printf("%s_memory_vs_ffmpeg: %.2f (target <= 1.0: %s)\n", c.name, memoryRatio, memoryRatio <= 1 ? "met" : "missed");
    else
        std::printf("%s_memory_vs_ffmpeg: %.2f\n", c.name, memoryRatio);
    std::fflush(stdout);
    return ratio;
}

} // namespace

int main(int argc, char** argv) {
    // The export child is set up as the application is.
    configureMemoryAllocator();
    setApplicationIdentity();
    QCoreApplication application(argc, argv);
    Logging::core();  // INFO and above only: the export's VERBOSE report stays out of the timing
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--export"))
        return exportProject(arguments[2], arguments[3]);

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "export_bench: ffmpeg is not installed\n");
        return 1;
    }
    sinceStart.start();
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quorvex-export-bench-XXXXXX"));
    std::printf("cpu: %s\n", qPrintable(cpuModel()));
    std::printf("cores: %d\n", QThread::idealThreadCount());
    std::printf("bit_rate: %lld\n",
                static_cast<long long>(exportAverageBitRate(1920, 1080, frameRate, rawValue(VideoQuality::medium))));
    std::fflush(stdout);
    double worst = 0;
    struct Run {
        bench::RecordingCase recording;
        // Both sides on this many cores (taskset); 0: on every core.
        int pinnedCores;
        bool memoryTarget;
    };
    bench::RecordingCase pinned = bench::movingRecording(10);
    pinned.name = "moving_pinned4";
    for (const Run& run : {Run{bench::movingRecording(30), 0, false}, Run{bench::stillRecording(90), 0, true},
                           Run{pinned, 4, false}}) {
        const double ratio = runCase(ffmpeg, work.path(), run.recording, run.pinnedCores, run.memoryTarget);
        if (ratio < 0)
            return 1;
        if (run.pinnedCores == 0)
            worst = std::max(worst, ratio);
    }
    std::printf("export_vs_ffmpeg: %.2f\n", worst);
    return 0;
}

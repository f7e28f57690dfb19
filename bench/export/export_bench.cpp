// Export of a generated 30 s project (screen 1920 × 1080 at 60 fps, camera 640 × 360 at 30 fps,
// microphone), at 1080p and 60 fps in the medium quality: decoding both videos, composing every
// frame (background, card with shadow, camera overlay, cursor) on the offscreen renderer,
// reading it back and encoding it with x264 "veryfast", High profile, at the export's bit rate,
// with the audio mix in AAC.
//
// Baseline, measured in the same run on the same files: ffmpeg doing the comparable work in
// one process — decode, scale the screen and pad it onto a background, scale and overlay the
// camera, encode with the same x264 preset, profile, bit rate and VBV, and AAC audio.
// Target: export_vs_ffmpeg ≤ 1.0, with composition overlapped with encoding so the encoder is
// the bottleneck. Headline (last line): export_vs_ffmpeg, the export's time over ffmpeg's.
// Beside it: the CPU model, the render lane count and the CPU seconds each side used (the
// fairer comparison on a machine that others load). Pin it to fewer cores with taskset.

#include "base/application_identity.h"
#include "base/logging.h"
#include "export/export_bit_rate.h"
#include "export/export_request.h"
#include "export/renderer.h"
#include "platform/media/media_probe.h"
#include "project/input_event_files.h"
#include "project/project_info.h"
#include "project/project_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

using namespace qv;

namespace {

constexpr int seconds = 30;
constexpr int frameRate = 60;

bool runFfmpeg(const QString& ffmpeg, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ffmpeg, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                      QStringLiteral("-y")} + arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "export_bench: ffmpeg failed: %s\n", qPrintable(arguments.join(u' ')));
        return false;
    }
    return true;
}

// A recorded project: test patterns stand in for the screen and the camera, a tone for the
// microphone, a pointer that wanders, written like the recorder writes them (x264 ultrafast).
bool makeProject(const QString& ffmpeg, const QString& directory) {
    const QDir dir(directory);
    const QString duration = QString::number(seconds);
    if (!runFfmpeg(ffmpeg, {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1920x1080:rate=60:duration=%1").arg(duration),
                            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                            dir.filePath(RecordedFileName::screenVideo)}))
        return false;
    if (!runFfmpeg(ffmpeg, {"-f", "lavfi", "-i", QStringLiteral("testsrc=size=640x360:rate=30:duration=%1").arg(duration),
                            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                            dir.filePath(RecordedFileName::cameraVideo)}))
        return false;
    if (!runFfmpeg(ffmpeg, {"-f", "lavfi", "-i",
                            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration), "-ac",
                            "2", "-c:a", "aac", "-b:a", "128k", dir.filePath(RecordedFileName::microphoneAudio)}))
        return false;
    std::vector<RecordedMouseEvent> mouse;
    const auto arrow = CursorType(CursorType::Kind::Arrow);
    for (int i = 0; i <= seconds * 10; ++i) {
        const double t = i / 10.0;
        mouse.push_back({t, QPointF(960 + 700 * std::sin(t * 0.7), 540 + 400 * std::sin(t * 1.1)), "mouseMoved", arrow});
    }
    if (!saveMouseEvents(directory, mouse) || !saveKeyboardEvents(directory, {}))
        return false;
    ProjectInfo info = makeNewProjectInfo(QStringLiteral("Export benchmark"));
    info.sceneConfig.scale = 0.8;
    info.sceneConfig.showCameraVideo = true;
    return bool(writeProjectInfo(directory, info));
}

// CPU seconds of this process, or of its finished children (ffmpeg).
double cpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

double exportSeconds(const QString& project, const QString& output, ExportPipelineStatistics& statistics,
                     qint64& bitRate) {
    auto editor = Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project));
    const ExportOptions options{ResolutionOption::p1080, FrameRateOption::fps60, VideoQuality::medium};
    const ExportRequest request = ExportRequest::fromOptions(options, *editor, output);
    bitRate = exportAverageBitRate(1920, 1080, request.frameRate, request.quality);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    auto renderer = startExport(*editor, request);
    if (!renderer) {
        std::fprintf(stderr, "export_bench: %s\n", qPrintable(renderer.error().description()));
        return -1;
    }
    std::optional<ExportResult> result;
    QEventLoop loop;
    QObject::connect(renderer->get(), &Renderer::finished, [&](const ExportResult& r) {
        result = r;
        loop.quit();
    });
    loop.exec();
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    if (!result->succeeded()) {
        std::fprintf(stderr, "export_bench: export failed: %s\n", qPrintable(result->error->description()));
        return -1;
    }
    statistics = (*renderer)->pipelineStatistics();
    std::printf("export_frames: %lld\n", static_cast<long long>(result->framesWritten));
    std::printf("export_cpu_s: %.2f\n", cpuSeconds() - cpuStart);
    return elapsed;
}

// The same work for ffmpeg: the card at 80 % on a coloured background, the camera at the
// bottom left, the same encoder settings.
double ffmpegSeconds(const QString& ffmpeg, const QString& project, const QString& output, qint64 bitRate) {
    const QDir dir(project);
    const QString filter = QStringLiteral(
        "[0:v]scale=1536:864,pad=1920:1080:192:108:color=0x4A6FA5[card];"
        "[1:v]scale=432:243[camera];[card][camera]overlay=48:789:eof_action=repeat[out]");
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds(RUSAGE_CHILDREN);
    const bool ok = runFfmpeg(ffmpeg, {"-i", dir.filePath(RecordedFileName::screenVideo), "-i",
                                       dir.filePath(RecordedFileName::cameraVideo), "-i",
                                       dir.filePath(RecordedFileName::microphoneAudio), "-filter_complex", filter,
                                       "-map", "[out]", "-map", "2:a", "-r", QString::number(frameRate), "-c:v",
                                       "libx264", "-preset", "veryfast", "-profile:v", "high", "-b:v",
                                       QString::number(bitRate), "-maxrate", QString::number(bitRate * 3 / 2),
                                       "-bufsize", QString::number(bitRate * 2), "-pix_fmt", "yuv420p", "-c:a", "aac",
                                       "-b:a", "128k", "-ar", "44100", "-f", "mp4", output});
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    std::printf("ffmpeg_cpu_s: %.2f\n", cpuSeconds(RUSAGE_CHILDREN) - cpuStart);
    return ok ? elapsed : -1;
}

} // namespace

int main(int argc, char** argv) {
    setApplicationIdentity();
    QCoreApplication application(argc, argv);
    Logging::core();  // INFO and above only: the export's VERBOSE report stays out of the timing
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "export_bench: ffmpeg is not installed\n");
        return 1;
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quorvex-export-bench-XXXXXX"));
    const QString project = QDir(work.path()).filePath(QStringLiteral("Bench.qvrx"));
    QDir().mkpath(project);
    if (!makeProject(ffmpeg, project))
        return 1;

    ExportPipelineStatistics statistics;
    qint64 bitRate = 0;
    const double ours = exportSeconds(project, QDir(work.path()).filePath(QStringLiteral("export.mp4")), statistics, bitRate);
    if (ours < 0)
        return 1;
    const double theirs = ffmpegSeconds(ffmpeg, project, QDir(work.path()).filePath(QStringLiteral("ffmpeg.mp4")), bitRate);
    if (theirs < 0)
        return 1;

    std::printf("cpu: %s\n", qPrintable(cpuModel()));
    std::printf("cores: %d\n", QThread::idealThreadCount());
    std::printf("render_lanes: %d\n", statistics.renderLanes);
    std::printf("bit_rate: %lld\n", static_cast<long long>(bitRate));
    std::printf("stage_decode_s: %.2f\n", statistics.decodeTime);
    std::printf("stage_render_s: %.2f (read-back wait %.2f)\n", statistics.renderTime, statistics.readbackWaitTime);
    std::printf("stage_encode_s: %.2f\n", statistics.writer.encoderBusyTime);
    std::printf("render_waiting_for_frames_s: %.2f\n", statistics.frameWaitTime);
    std::printf("render_waiting_for_encoder_s: %.2f\n", statistics.writer.waitingForEncoderTime);
    std::printf("export_s: %.2f\n", ours);
    std::printf("ffmpeg_s: %.2f\n", theirs);
    std::printf("export_vs_ffmpeg: %.2f\n", ours / theirs);
    return 0;
}

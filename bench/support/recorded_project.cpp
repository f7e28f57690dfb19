#include "support/recorded_project.h"

#include "project/cursor_info.h"
#include "project/input_event_files.h"
#include "project/project_info.h"
#include "project/video_config.h"

#include <QDir>
#include <QPointF>
#include <QProcess>

#include <cmath>
#include <cstdio>
#include <vector>

namespace qv::bench {

RecordingCase movingRecording(int seconds) {
    return {"moving", seconds, {1920, 1080}, "testsrc2=size=%2:rate=60:duration=%1", true, [](double) { return true; }};
}

RecordingCase stillRecording(int seconds) {
    return {"still", seconds, {1280, 720}, "testsrc2=size=%2:rate=3:duration=%1,fps=10", false,
            [](double t) { return std::fmod(t, 10.0) < 1.0; }};
}

bool runFfmpeg(const QString& ffmpeg, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ffmpeg, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                      QStringLiteral("-y")} + arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", qPrintable(arguments.join(u' ')));
        return false;
    }
    return true;
}

bool makeRecordedProject(const QString& ffmpeg, const QString& directory, const RecordingCase& c) {
    const QDir dir(directory);
    const QString duration = QString::number(c.seconds);
    const QString size = QStringLiteral("%1x%2").arg(c.screen.width()).arg(c.screen.height());
    if (!runFfmpeg(ffmpeg, {"-f", "lavfi", "-i", QString::fromLatin1(c.screenSource).arg(duration, size), "-c:v",
                            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                            dir.filePath(RecordedFileName::screenVideo)}))
        return false;
    if (c.camera &&
        !runFfmpeg(ffmpeg, {"-f", "lavfi", "-i", QStringLiteral("testsrc=size=640x360:rate=30:duration=%1").arg(duration),
                            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                            dir.filePath(RecordedFileName::cameraVideo)}))
        return false;
    if (!runFfmpeg(ffmpeg, {"-f", "lavfi", "-i",
                            QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration), "-ac",
                            "2", "-c:a", "aac", "-b:a", "128k", dir.filePath(RecordedFileName::microphoneAudio)}))
        return false;
    std::vector<RecordedMouseEvent> mouse;
    const auto arrow = CursorType(CursorType::Kind::Arrow);
    QPointF at(c.screen.width() / 2.0, c.screen.height() / 2.0);
    for (int i = 0; i <= c.seconds * 10; ++i) {
        const double t = i / 10.0;
        if (c.pointerMoves(t))
            at = QPointF(c.screen.width() * (0.5 + 0.35 * std::sin(t * 0.7)),
                         c.screen.height() * (0.5 + 0.35 * std::sin(t * 1.1)));
        mouse.push_back({t, at, "mouseMoved", arrow});
    }
    if (!saveMouseEvents(directory, mouse) || !saveKeyboardEvents(directory, {}))
        return false;
    ProjectInfo info = makeNewProjectInfo(QStringLiteral("Export benchmark"));
    info.sceneConfig.scale = 0.8;
    info.sceneConfig.showCameraVideo = c.camera;
    return bool(writeProjectInfo(directory, info));
}

} // namespace qv::bench

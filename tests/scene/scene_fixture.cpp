#include "scene/scene_fixture.h"

#include "base/atomic_file.h"
#include "project/project_info.h"
#include "project/video_config.h"
#include "scene/input_event_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

void runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    if (output)
        *output = process.readAllStandardOutput();
}

void writeVideo(const QString& path, QSize size, double seconds) {
    runTool(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("testsrc=size=%1x%2:rate=30").arg(size.width()).arg(size.height()), "-t",
             QString::number(seconds), "-c:v", "libx264", "-pix_fmt", "yuv420p", path});
}

// The media, written once per test process.
const QString& mediaFolder() {
    static const QString folder = [] {
        const QString path = QDir(testHome()).filePath(QStringLiteral("fixture-media"));
        QDir().mkpath(path);
        writeVideo(QDir(path).filePath(RecordedFileName::screenVideo), QSize(320, 180), 6);
        writeVideo(QDir(path).filePath(RecordedFileName::cameraVideo), QSize(160, 120), 6);
        return path;
    }();
    return folder;
}

void writeEvents(const QString& directory) {
    const auto arrow = CursorType(CursorType::Kind::Arrow);
    const auto iBeam = CursorType(CursorType::Kind::IBeam);
    ASSERT_TRUE(saveMouseEvents(directory, {
                                               {0.0, QPointF(100, 50), "mouseMoved", arrow},
                                               {1.0, QPointF(120, 60), "mouseMoved", arrow},
                                               {2.0, QPointF(160, 90), "leftMouseDown", arrow},
                                               {2.2, QPointF(160, 90), "leftMouseUp", arrow},
                                               {3.0, QPointF(300, 170), "mouseMoved", iBeam},
                                               {5.5, QPointF(40, 150), "mouseMoved", arrow},
                                           }));
    ASSERT_TRUE(saveKeyboardEvents(directory, {{4.0, 4, "a", true, QPointF()}, {4.1, 4, "a", false, QPointF()}}));
}

void writeCursors(const QString& directory) {
    const QDir cursors(QDir(directory).filePath(QStringLiteral("cursors")));
    QDir().mkpath(cursors.path());
    QJsonArray list;
    const auto add = [&](const CursorType& type, QSizeF size, QPointF hotSpot) {
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        image.save(cursors.filePath(type.rawValue() + QStringLiteral(".png")));
        list.append(CursorInfo{type, hotSpot, size, {}}.toJson());
    };
    add(CursorType::Kind::Arrow, QSizeF(32, 32), QPointF(2, 2));
    add(CursorType::Kind::IBeam, QSizeF(16, 32), QPointF(8, 16));
    ASSERT_TRUE(writeFileAtomically(QDir(directory).filePath(QStringLiteral("cursors.json")), QJsonDocument(list).toJson()));
}

} // namespace

QString makeFixtureProject(const QString& parent, const FixtureOptions& options) {
    static int counter = 0;
    const QString directory = QDir(parent).filePath(QStringLiteral("Fixture-%1.qvrx").arg(++counter));
    QDir().mkpath(directory);
    const QDir media(mediaFolder());
    QFile::copy(media.filePath(RecordedFileName::screenVideo), QDir(directory).filePath(RecordedFileName::screenVideo));
    if (options.withCamera)
        QFile::copy(media.filePath(RecordedFileName::cameraVideo),
                    QDir(directory).filePath(RecordedFileName::cameraVideo));
    writeEvents(directory);
    writeCursors(directory);
    ProjectInfo info = makeNewProjectInfo(QStringLiteral("Fixture"));
    info.recordMetaData->streamType = options.streamType;
    EXPECT_TRUE(writeProjectInfo(directory, info));
    return directory;
}

Expected<VideoTrackInfo> probeWithFfprobe(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                              "stream=width,height,avg_frame_rate:format=duration", "-of", "json",
                                              path});
    process.waitForFinished(30000);
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonArray streams = root.value("streams").toArray();
    if (process.exitCode() != 0 || streams.isEmpty())
        return Error{QStringLiteral("Probe"), 1, QStringLiteral("No video track in %1").arg(path)};
    const QJsonObject stream = streams.first().toObject();
    const QStringList rate = stream.value("avg_frame_rate").toString().split('/');
    return VideoTrackInfo{stream.value("width").toDouble(), stream.value("height").toDouble(),
                          rate.value(0).toDouble() / rate.value(1, "1").toDouble(),
                          root.value("format").toObject().value("duration").toString().toDouble()};
}

SceneEnvironment fixtureEnvironment() {
    SceneEnvironment environment;
    environment.probeVideo = probeWithFfprobe;
    return environment;
}

} // namespace qv::test

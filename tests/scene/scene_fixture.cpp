#include "scene/scene_fixture.h"

#include "base/atomic_file.h"
#include "project/input_event_files.h"
#include "project/project_info.h"
#include "project/video_config.h"
#include "platform/media/media_fixtures.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// The media of each screen size, written once per test process.
QString mediaFolder(QSize screenSize) {
    const QString path = QDir(testHome()).filePath(
        QStringLiteral("fixture-media-%1x%2").arg(screenSize.width()).arg(screenSize.height()));
    if (QFileInfo::exists(QDir(path).filePath(RecordedFileName::systemAudio)))
        return path;
    QDir().mkpath(path);
    // Pattern frames that change every frame, without sound.
    writeFixture(QDir(path).filePath(RecordedFileName::screenVideo),
                 {.width = screenSize.width(), .height = screenSize.height(), .seconds = 6, .audio = false});
    writeFixture(QDir(path).filePath(RecordedFileName::cameraVideo),
                 {.width = 160, .height = 120, .seconds = 6, .audio = false});
    writeToneFile(QDir(path).filePath(RecordedFileName::microphoneAudio), 440, std::vector<double>(6, 0.3));
    writeToneFile(QDir(path).filePath(RecordedFileName::systemAudio), 1000, std::vector<double>(6, 0.3));
    return path;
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

QString makeFixtureProject(const QString& parent, const SceneFixtureOptions& options) {
    static int counter = 0;
    const QString directory = QDir(parent).filePath(QStringLiteral("Fixture-%1.qvrx").arg(++counter));
    QDir().mkpath(directory);
    const QDir media(mediaFolder(options.screenSize));
    QFile::copy(media.filePath(RecordedFileName::screenVideo), QDir(directory).filePath(RecordedFileName::screenVideo));
    if (options.withCamera)
        QFile::copy(media.filePath(RecordedFileName::cameraVideo),
                    QDir(directory).filePath(RecordedFileName::cameraVideo));
    if (options.withAudio)
        for (const QString& name : {RecordedFileName::microphoneAudio, RecordedFileName::systemAudio})
            QFile::copy(media.filePath(name), QDir(directory).filePath(name));
    writeEvents(directory);
    writeCursors(directory);
    ProjectInfo info = makeNewProjectInfo(QStringLiteral("Fixture"));
    info.recordMetaData->streamType = options.streamType;
    info.recordMetaData->recordedTracks = RecordedTracks{options.withAudio, options.withAudio, options.withCamera};
    EXPECT_TRUE(writeProjectInfo(directory, info));
    return directory;
}

SceneEnvironment fixtureEnvironment() {
    return {};
}

} // namespace qv::test

#include "scene/scene3d.h"

#include "base/atomic_file.h"
#include "base/logging.h"
#include "project/input_event_files.h"
#include "project/project_assets.h"
#include "project/project_info.h"
#include "base/settings_keys.h"
#include "platform/media/media_probe.h"
#include "platform/media/video_frame_reader.h"
#include "scene/camera_video_setup.h"
#include "scene/watermark_layout.h"
#include "scene/scene_fixture.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <spdlog/sinks/ostream_sink.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <tuple>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

constexpr double aspect = 320.0 / 180.0;
const QSizeF inputFrame(320, 180);

ScenePoint plane(double x, double y) {
    return PlaneMapping{320, 180, 320, 180, float(aspect), 1}.toPlane(x, y);
}

void expectNear(const QVector3D& actual, const QVector3D& expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-5) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-5) << what;
    EXPECT_NEAR(actual.z(), expected.z(), 1e-5) << what;
}

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture() : m_sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream)) { Logging::attach(m_sink); }
    ~LogCapture() { Logging::detach(m_sink); }
    int count(const std::string& text) const {
        int found = 0;
        std::istringstream lines(m_stream.str());
        for (std::string line; std::getline(lines, line);)
            found += line.find(text) != std::string::npos;
        return found;
    }

private:
    std::ostringstream m_stream;
    LogSinkPtr m_sink;
};

class SceneProject : public ::testing::Test {
protected:
    QString project(const SceneFixtureOptions& options = {}) { return makeFixtureProject(m_folder.path(), options); }

    static void writeSettings(const QString& directory, const SceneConfig& config) {
        auto info = readProjectInfo(directory);
        ASSERT_TRUE(info);
        info->sceneConfig = config;
        ASSERT_TRUE(writeProjectInfo(directory, *info));
    }

    static std::shared_ptr<Scene3D> opened(const QString& directory) {
        return Scene3D::forOpenedProject(directory, nullptr, fixtureEnvironment());
    }

    QTemporaryDir m_folder;
};

TimelineZoomGroup block(double start, double end, float zoom) {
    TimelineZoomGroup b;
    b.startTime = start;
    b.endTime = end;
    b.zoom = zoom;
    b.id = QStringLiteral("block-%1").arg(start);
    return b;
}

// Saved settings unlike a new project's: a framed card, a manual 3× block and a disabled one,
// a segment played at double speed, a camera at the top right.
SceneConfig savedSettings() {
    SceneConfig config = SceneConfig::newProject();
    config.scale = 0.7;
    config.cornerRadius = 12;
    config.showCameraVideo = true;
    config.cameraPosition = QStringLiteral("topRight");
    TimelineZoomGroup manual = block(0.5, 3.0, 3);
    manual.isManual = true;
    manual.scalePoint = QPointF(80, 45);
    TimelineZoomGroup disabled = block(3.5, 5.5, 1.5);
    disabled.isDisabled = true;
    config.scenes = {manual, disabled};
    TimelineGroup segment;
    segment.endTime = 3;
    segment.originalEndTime = 6;
    segment.speed = 2;
    segment.id = QStringLiteral("segment-1");
    config.timeline = {segment};
    config.savedUserCameraConfig = std::make_shared<UserCameraConfig>(CameraPosition::Position::TopRight, 0.3f, true,
                                                                      QStringLiteral("circle"), 20, false, true);
    LayoutGroup closed;
    closed.startTime = 2.5;
    closed.endTime = 3;
    closed.layoutType = LayoutGroupType::Closed;
    closed.id = QStringLiteral("layout-1");
    closed.cameraConfig = config.savedUserCameraConfig;
    config.layoutGroups = {closed};
    return config;
}

} // namespace

TEST_F(SceneProject, NewDisplayRecordingFillsTheFrameAndZoomsOnActivity) {
    const auto scene = Scene3D::forNewRecording(project(), nullptr, fixtureEnvironment());
    const VideoConfig& config = *scene->videoConfig();
    EXPECT_EQ(config.inputWidth, 320);
    EXPECT_EQ(config.inputHeight, 180);
    EXPECT_EQ(config.fps, 30);
    EXPECT_EQ(config.renderFps, 60);
    EXPECT_NEAR(config.actualDuration, 6, 0.05);
    EXPECT_EQ(config.cameraInputWidth, 160);
    EXPECT_EQ(config.cameraInputHeight, 120);
    EXPECT_EQ(scene->scale(), 1.0);
    EXPECT_EQ(scene->cornerRadius(), 0.0);
    EXPECT_EQ(scene->streamType(), StreamType::Screen);

    ASSERT_EQ(scene->timeline().size(), 1);
    EXPECT_EQ(scene->timeline()[0].startTime, 0);
    EXPECT_EQ(scene->timeline()[0].endTime, config.actualDuration);
    EXPECT_EQ(scene->timeline()[0].speed, 1.0f);
    EXPECT_EQ(config.duration, config.actualDuration);

    // Press at 2.0 s and keys at 4.0 and 4.1 s (a release counts as a press) share one block.
    ASSERT_EQ(scene->scenes().size(), 1);
    EXPECT_NEAR(scene->scenes()[0].startTime, 1.0, 1e-9);
    EXPECT_NEAR(scene->scenes()[0].endTime, 245 / 60.0 + 1, 1e-9);
    EXPECT_EQ(scene->scenes()[0].zoom, 2.0f);
    const auto frames = qsizetype(config.actualDuration * 60);
    EXPECT_EQ(scene->rawSampledPoints().size(), frames);
    EXPECT_EQ(scene->cameraMoveData().size(), frames);
    EXPECT_EQ(scene->mouseEvents().size(), 8);
    ASSERT_TRUE(scene->savedUserCameraConfig());
}

TEST_F(SceneProject, NodeTreeAtChosenTimes) {
    const auto scene = Scene3D::forNewRecording(project(), nullptr, fixtureEnvironment());
    const NodeTree& tree = scene->nodeTree();
    EXPECT_NEAR(tree.aspect, aspect, 1e-12);
    EXPECT_EQ(tree.camera.z, 10);
    EXPECT_EQ(tree.camera.orthographicScale, 0.5f);
    ASSERT_TRUE(scene->videoPlaneNode() && scene->shadowPlaneNode() && scene->cameraVideoPlaneNode() &&
                scene->cameraShadowPlaneNode());
    EXPECT_EQ(scene->cursorNodes().size(), 3); // touch, arrow, iBeam

    // Time 0: outside the block, the card sits unzoomed; the arrow shows at the first position.
    scene->update(0);
    const SceneNode& card = *scene->videoPlaneNode();
    expectNear(card.position, {0, 0, 1}, "card at 0 s");
    expectNear(card.scale, {1, 1, 1}, "card scale at 0 s");
    ASSERT_TRUE(scene->mouseNode());
    EXPECT_EQ(scene->mouseNode(), scene->cursorNodes().value(CursorType::Kind::Arrow));
    EXPECT_FALSE(scene->mouseNode()->hidden);
    const ScenePoint start = plane(100, 50);
    expectNear(scene->mouseNode()->position, QVector3D(start.x, start.y, 0.001f), "cursor at 0 s");
    expectNear(scene->mouseNode()->scale, {2, 2, 2}, "cursor scale");
    // The camera: bottom left, 0.3 high.
    const SceneNode& camera = *scene->cameraVideoPlaneNode();
    expectNear(camera.position, {float(0.05 - aspect / 2 + 0.15), -0.3f, 5}, "camera at 0 s");
    expectNear(camera.scale, {1, 1, 1}, "camera scale at 0 s");

    // Held button: the cursor shrinks to 0.8 at once.
    scene->update(2.05);
    expectNear(scene->mouseNode()->scale, {1.6f, 1.6f, 1.6f}, "pressed cursor");

    // Inside the block, held: zoom 2 on the camera path's focus; the camera shrinks by 1.5.
    scene->update(3.5);
    const PointTSWithVelocity& focus = scene->cameraMoveData()[210];
    const QPointF clamped = SceneCalculator::clampCenter({focus.x, focus.y}, 2, inputFrame);
    const ScenePoint focusOnPlane = plane(clamped.x(), clamped.y());
    expectNear(card.position, {float(-focusOnPlane.x * 2), float(-focusOnPlane.y * 2), 1}, "card at 3.5 s");
    expectNear(card.scale, {2, 2, 2}, "card scale at 3.5 s");
    const auto& uniforms = scene->shadowPlaneNode()->material->uniforms;
    EXPECT_NEAR(uniforms.at("cardWidthUV"), 2 / 1.2, 1e-6);
    EXPECT_NEAR(uniforms.at("videoOffsetU"), card.position.x() / (aspect * 1.2), 1e-6);
    EXPECT_NEAR(uniforms.at("videoOffsetV"), -card.position.y() / 1.2, 1e-6);
    EXPECT_EQ(scene->mouseNode(), scene->cursorNodes().value(CursorType::Kind::IBeam));
    EXPECT_TRUE(scene->cursorNodes().value(CursorType::Kind::Arrow)->hidden);
    const float shrink = 1 / 1.5f;
    expectNear(camera.position, {float(0.05 - aspect / 2 + 0.15 * shrink), float(0.05 - 0.5 + 0.15 * shrink), 5},
               "camera at 3.5 s");
    expectNear(camera.scale, {shrink, shrink, shrink}, "camera scale at 3.5 s");
    const SceneNode& cameraShadow = *scene->cameraShadowPlaneNode();
    expectNear(cameraShadow.position, {camera.position.x(), camera.position.y(), 2}, "camera shadow");
    EXPECT_NEAR(cameraShadow.geometry->width, 0.36, 1e-6);

    // Back to front: background, card shadow, card, cursor, camera shadow, camera.
    std::vector<const SceneNode*> order;
    for (const auto& item : tree.drawList())
        order.push_back(item.node);
    const std::vector<const SceneNode*> expected{scene->backgroundNode().get(),     scene->shadowPlaneNode().get(),
                                                 scene->videoPlaneNode().get(),     scene->mouseNode().get(),
                                                 scene->cameraShadowPlaneNode().get(), scene->cameraVideoPlaneNode().get()};
    EXPECT_EQ(order, expected);
}

TEST_F(SceneProject, FrameIndexRoundsHalvesAwayFromZero) {
    const auto scene = Scene3D::forNewRecording(project(), nullptr, fixtureEnvironment());
    const auto& spring = scene->springPositions();
    struct Case {
        double time;
        qsizetype frame;
    };
    const Case cases[] = {{0.125, 8}, {0.124, 7}, {-1, 0}, {1000, spring.size() - 1}};
    for (const Case& c : cases) {
        scene->update(c.time);
        const ScenePoint& expected = spring[c.frame].normalized;
        expectNear(scene->mouseNode()->position, QVector3D(expected.x, expected.y, expected.z), "cursor frame");
        EXPECT_EQ(scene->currentPlaybackTime(), c.time);
    }
    scene->update(std::nan(""));
    EXPECT_EQ(scene->currentPlaybackTime(), 1000);
}

TEST_F(SceneProject, FramedRecordingsGetACard) {
    for (const StreamType type : {StreamType::Window, StreamType::Application, StreamType::Area}) {
        const auto scene = Scene3D::forNewRecording(project({type}), nullptr, fixtureEnvironment());
        EXPECT_EQ(scene->scale(), 0.8);
        EXPECT_EQ(scene->cornerRadius(), 4.0);
        EXPECT_EQ(scene->streamType(), type);
        const ShapeMask& mask = scene->videoPlaneNode()->material->mask;
        EXPECT_EQ(mask.kind, ShapeMask::Kind::RoundedRect);
        EXPECT_NEAR(mask.cornerRadius, 4.0 / 256, 1e-12);
    }
}

TEST_F(SceneProject, OpenedProjectKeepsItsSavedSettingsAndBlocks) {
    const QString directory = project();
    writeSettings(directory, savedSettings());
    const auto scene = opened(directory);
    EXPECT_EQ(scene->scenes(), savedSettings().scenes);
    EXPECT_EQ(scene->scale(), 0.7);
    EXPECT_EQ(scene->cornerRadius(), 12);
    EXPECT_EQ(scene->cameraPosition(), CameraPosition::Position::TopRight);
    EXPECT_EQ(scene->timeline(), savedSettings().timeline);
    EXPECT_EQ(scene->videoConfig()->duration, 3);
    // The samples follow the double-speed segment: 3 s of timeline, every second source frame.
    ASSERT_EQ(scene->rawSampledPoints().size(), 180);
    EXPECT_EQ(scene->rawSampledPoints()[60].timestamp, 1.0);
    EXPECT_EQ(scene->cameraMoveData().size(), 180);

    // Held in the manual block: zoom 3 on its own point.
    scene->update(1.8);
    const ScenePoint point = plane(80, 45);
    expectNear(scene->videoPlaneNode()->position, {float(-point.x * 3 * 0.7), float(-point.y * 3 * 0.7), 1},
               "card in the manual block");
    expectNear(scene->videoPlaneNode()->scale, {2.1f, 2.1f, 2.1f}, "card scale in the manual block");
    // The closed layout hides the camera; after it the base configuration shows it again.
    scene->update(2.7);
    EXPECT_FALSE(scene->showCameraVideo());
    EXPECT_TRUE(scene->cameraVideoPlaneNode()->hidden);
    EXPECT_EQ(scene->cameraLayoutMode(), LayoutGroupType::Closed);
    scene->update(0.2);
    EXPECT_TRUE(scene->showCameraVideo());
    EXPECT_FALSE(scene->cameraVideoPlaneNode()->hidden);
    EXPECT_EQ(scene->cameraLayoutMode(), LayoutGroupType::Base);
}

// The project's record says whether an editor has saved it: a recording that was killed, or
// whose editor was, opens from a file (the recent files, the recovery's notice) as a stopped one
// does; a saved project keeps its settings.
TEST_F(SceneProject, AnUnsavedRecordingOpensAsANewRecordingWhoeverOpensIt) {
    using Opener = std::shared_ptr<Scene3D> (*)(const QString&, VideoConfigPtr, SceneEnvironment);
    struct Case {
        const char* name;
        Opener open;
        bool saved;
    };
    const Case cases[] = {
        {"unsaved, opened from a file", &Scene3D::forOpenedProject, false},
        {"unsaved, after a stop", &Scene3D::forNewRecording, false},
        {"saved, opened from a file", &Scene3D::forOpenedProject, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString directory = project();
        if (c.saved)
            writeSettings(directory, savedSettings());
        const auto scene = c.open(directory, nullptr, fixtureEnvironment());
        EXPECT_EQ(scene->isNewRecording(), !c.saved);
        if (c.saved) {
            EXPECT_EQ(scene->cornerRadius(), 12);
            EXPECT_EQ(scene->scale(), 0.7);
            EXPECT_EQ(scene->scenes(), savedSettings().scenes);
        } else {
            // A display recording's first look, and the click and keys give their zoom block.
            EXPECT_EQ(scene->cornerRadius(), 0.0);
            EXPECT_EQ(scene->scale(), 1.0);
            ASSERT_EQ(scene->scenes().size(), 1);
            EXPECT_NEAR(scene->scenes()[0].startTime, 1.0, 1e-9);
            EXPECT_EQ(scene->scenes()[0].zoom, 2.0f);
        }
    }
}

TEST_F(SceneProject, AnUnreadableProjectFileOpensWithInitialSettingsAndAutomaticZoom) {
    const QString directory = project({StreamType::Window});
    ASSERT_TRUE(writeFileAtomically(QDir(directory).filePath("project.json"), "{ not json"));
    LogCapture log;
    const auto scene = opened(directory);
    EXPECT_EQ(log.count("Failed to load scene config: "), 1);
    EXPECT_EQ(scene->scale(), 0.8);
    EXPECT_EQ(scene->cornerRadius(), 4.0);
    EXPECT_EQ(scene->streamType(), StreamType::Screen);
    EXPECT_EQ(scene->scenes().size(), 1);
}

TEST_F(SceneProject, ExportSceneCopiesTheEditorsSettingsAndOwnsItsCameraConfigurations) {
    const QString directory = project();
    writeSettings(directory, savedSettings());
    const auto editor = opened(directory);
    editor->addLayoutGroup(4.0, 0.5, LayoutGroupType::Normal); // shares the base configuration
    const SceneConfig settings = editor->makeSceneConfig();
    // The editor's configuration as an edit left it, unlike the file: the export's loading
    // must not write the file's size back into it (the export scene is built on a worker while
    // the editor reads its own).
    editor->videoConfig()->inputWidth = 1920;
    editor->videoConfig()->inputHeight = 1080;
    const auto exported = Scene3D::forExport(directory, settings, editor->videoConfig(), fixtureEnvironment());
    ASSERT_TRUE(exported->videoConfig());
    EXPECT_NE(exported->videoConfig(), editor->videoConfig());
    EXPECT_EQ(editor->videoConfig()->inputWidth, 1920);
    EXPECT_EQ(editor->videoConfig()->inputHeight, 1080);
    EXPECT_EQ(exported->videoConfig()->inputWidth, 320);
    EXPECT_EQ(exported->videoConfig()->filePaths.videoPath(), editor->videoConfig()->filePaths.videoPath());
    EXPECT_EQ(exported->videoConfig()->fps, editor->videoConfig()->fps);
    EXPECT_EQ(exported->videoConfig()->duration, editor->videoConfig()->duration);
    editor->videoConfig()->updateInputSize(320, 180);
    EXPECT_EQ(exported->scenes(), editor->scenes());
    EXPECT_EQ(exported->timeline(), editor->timeline());
    EXPECT_EQ(exported->scale(), editor->scale());

    // Deep copies, with the sharing between the base and the block kept.
    const UserCameraConfigPtr base = exported->savedUserCameraConfig();
    ASSERT_TRUE(base);
    EXPECT_NE(base, editor->savedUserCameraConfig());
    EXPECT_TRUE(base->isEqual(*editor->savedUserCameraConfig()));
    ASSERT_EQ(exported->layoutGroups().size(), 2);
    EXPECT_EQ(exported->layoutGroups()[1].cameraConfig, base);
    EXPECT_NE(exported->layoutGroups()[0].cameraConfig, editor->layoutGroups()[0].cameraConfig);
    editor->savedUserCameraConfig()->setHeightRatio(0.6f);
    EXPECT_EQ(base->heightRatio(), 0.3f);

    // The same moment places the same nodes.
    for (const double t : {0.3, 1.8, 2.7}) {
        editor->update(t);
        exported->update(t);
        expectNear(exported->videoPlaneNode()->position, editor->videoPlaneNode()->position, "export card");
        expectNear(exported->mouseNode()->position, editor->mouseNode()->position, "export cursor");
    }
}

TEST_F(SceneProject, LoadingSkipsWhatItCannotUse) {
    const QString directory = project({StreamType::Screen, false});
    // An event of an unknown kind, and a cursor list naming a file outside the project.
    auto records = readMouseEvents(QDir(directory).filePath("recorded_output_mouse.json"));
    ASSERT_TRUE(records);
    records->push_back({1.5, QPointF(33, 44), "scrollWheel", CursorType::Kind::Arrow});
    ASSERT_TRUE(saveMouseEvents(directory, *records));
    const QString cursorsPath = QDir(directory).filePath("cursors.json");
    QJsonArray cursors = QJsonDocument::fromJson(*readWholeFile(cursorsPath)).array();
    cursors.append(CursorInfo{CursorType::custom("c_../../evil"), {}, QSizeF(8, 8), {}}.toJson());
    ASSERT_TRUE(writeFileAtomically(cursorsPath, QJsonDocument(cursors).toJson()));
    SceneConfig settings = savedSettings();
    settings.showCameraVideo = true;
    writeSettings(directory, settings);

    LogCapture log;
    const auto scene = opened(directory);
    EXPECT_EQ(log.count("Invalid event type: scrollWheel"), 1);
    EXPECT_EQ(scene->mouseEvents().size(), 8);
    for (const MouseEvent& event : scene->mouseEvents())
        EXPECT_NE(event.eventType, MouseEventType::Other);
    EXPECT_FALSE(scene->cursorNodes().contains(CursorType::custom("c_../../evil")));
    EXPECT_EQ(scene->cursorNodes().size(), 3);
    // No camera file: the camera is off and has no planes, whatever was saved.
    EXPECT_FALSE(scene->showCameraVideo());
    EXPECT_FALSE(scene->cameraVideoPlaneNode());
    EXPECT_FALSE(scene->cameraShadowPlaneNode());
    EXPECT_EQ(log.count("Camera video file does not exist"), 1);
}

// What cannot be read of the screen recording is listed for the editor, file and kind; a
// recording that reads to its end lists nothing, and an export scene checks nothing.
TEST_F(SceneProject, AnUnreadableScreenRecordingIsListedAsAProblem) {
    struct Case {
        const char* name;
        std::function<void(const QString& video)> damage;
        std::optional<MediaProblem::Kind> kind;
    };
    const Case cases[] = {
        {"whole", [](const QString&) {}, std::nullopt},
        {"missing", [](const QString& video) { ASSERT_TRUE(QFile::remove(video)); }, MediaProblem::Kind::Missing},
        {"not a media file",
         [](const QString& video) {
             QFile file(video);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(4096, '\x5a'));
         },
         MediaProblem::Kind::Unreadable},
        {"cut short",
         [](const QString& video) {
             QFile file(video);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.resize(file.size() / 3));
         },
         MediaProblem::Kind::CutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString directory = project({StreamType::Screen, false});
        const QString video = QDir(directory).filePath(QStringLiteral("recorded_output.mp4"));
        c.damage(video);
        const auto scene = opened(directory);
        if (!c.kind) {
            EXPECT_TRUE(scene->mediaProblems().isEmpty());
        } else {
            ASSERT_EQ(scene->mediaProblems().size(), 1);
            EXPECT_EQ(scene->mediaProblems().first().kind, *c.kind);
            EXPECT_EQ(scene->mediaProblems().first().path, video);
        }
        const auto exported = Scene3D::forExport(directory, scene->makeSceneConfig(), scene->videoConfig());
        EXPECT_TRUE(exported->mediaProblems().isEmpty());
    }
}

// Every recorded file that is missing or cannot be read is listed, naming the file and which of
// the recording's files it is, in the order of their sources. A track the recording never made is
// not listed: its recording metadata says so, or (a project recorded before the metadata named
// its tracks) its file is simply not there.
TEST_F(SceneProject, EveryDamagedRecordedFileIsListedWithItsSource) {
    using Kind = MediaProblem::Kind;
    using Source = MediaProblem::Source;
    struct Listed {
        QString file;
        Source source;
        Kind kind;
    };
    const auto remove = [](const QString& file) {
        return [file](const QDir& folder) { ASSERT_TRUE(QFile::remove(folder.filePath(file))); };
    };
    const auto garble = [](const QString& file) {
        return [file](const QDir& folder) {
            QFile damaged(folder.filePath(file));
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(QByteArray(4096, '\x5a'));
        };
    };
    const auto unsaid = [](const QDir& folder) {
        auto info = readProjectInfo(folder.path());
        ASSERT_TRUE(info && info->recordMetaData);
        info->recordMetaData->recordedTracks.reset();
        ASSERT_TRUE(writeProjectInfo(folder.path(), *info));
    };
    const QString camera = RecordedFileName::cameraVideo;
    const QString microphone = RecordedFileName::microphoneAudio;
    const QString system = RecordedFileName::systemAudio;
    const QString mouse = RecordedFileName::mouseData;
    const QString keyboard = RecordedFileName::keyboardData;
    const QString cursors = ProjectAssetName::cursorsFile;
    const SceneFixtureOptions everything{StreamType::Screen, true, true};
    const SceneFixtureOptions screenOnly{StreamType::Screen, false, false};
    struct Case {
        const char* name;
        SceneFixtureOptions options;
        std::vector<std::function<void(const QDir&)>> damage;
        QList<Listed> listed;
    };
    const Case cases[] = {
        {"whole", everything, {}, {}},
        {"system audio missing", everything, {remove(system)}, {{system, Source::SystemAudio, Kind::Missing}}},
        {"microphone unreadable", everything, {garble(microphone)}, {{microphone, Source::MicrophoneAudio, Kind::Unreadable}}},
        {"camera missing", everything, {remove(camera)}, {{camera, Source::CameraVideo, Kind::Missing}}},
        {"camera unreadable", everything, {garble(camera)}, {{camera, Source::CameraVideo, Kind::Unreadable}}},
        {"pointer file unreadable", everything, {garble(mouse)}, {{mouse, Source::MouseEvents, Kind::Unreadable}}},
        {"key file missing", everything, {remove(keyboard)}, {{keyboard, Source::KeyboardEvents, Kind::Missing}}},
        {"cursor shapes unreadable", everything, {garble(cursors)}, {{cursors, Source::CursorShapes, Kind::Unreadable}}},
        {"several, in the order of their sources",
         everything,
         {garble(mouse), remove(system), remove(camera)},
         {{camera, Source::CameraVideo, Kind::Missing},
          {system, Source::SystemAudio, Kind::Missing},
          {mouse, Source::MouseEvents, Kind::Unreadable}}},
        {"no optional track recorded", screenOnly, {}, {}},
        {"metadata silent, files not there", everything, {unsaid, remove(system), remove(camera)}, {}},
        {"metadata silent, a file there but unreadable",
         everything,
         {unsaid, garble(system)},
         {{system, Source::SystemAudio, Kind::Unreadable}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir folder(project(c.options));
        for (const auto& damage : c.damage)
            damage(folder);
        const auto scene = opened(folder.path());
        QList<std::tuple<QString, Source, Kind>> listed;
        for (const MediaProblem& problem : scene->mediaProblems())
            listed.append({problem.path, problem.source, problem.kind});
        QList<std::tuple<QString, Source, Kind>> expected;
        for (const Listed& entry : c.listed)
            expected.append({folder.filePath(entry.file), entry.source, entry.kind});
        EXPECT_EQ(listed, expected);
        for (const Listed& entry : c.listed)
            EXPECT_TRUE(scene->mediaProblem(entry.source));
        const auto exported = Scene3D::forExport(folder.path(), scene->makeSceneConfig(), scene->videoConfig());
        EXPECT_TRUE(exported->mediaProblems().isEmpty());
    }
}

// A recording cut off half-way names where its pictures stop: the time of the last one that
// decodes, not a time near its end.
TEST_F(SceneProject, ACutShortRecordingNamesItsLastPictureThatDecodes) {
    const QString directory = project({StreamType::Screen, false});
    const QString video = QDir(directory).filePath(QStringLiteral("recorded_output.mp4"));
    const Expected<MediaInfo> whole = MediaProbe::probe(video);
    ASSERT_TRUE(whole);
    {
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    // Every picture that still decodes, read from the start.
    double lastPicture = -1;
    {
        auto reader = VideoFrameReader::open(video, VideoPixelFormat::bgra, 1);
        ASSERT_TRUE(reader);
        while (const auto frame = (*reader)->readFrame()) {
            if (!*frame)
                break;
            lastPicture = (**frame).timeSeconds();
        }
    }
    ASSERT_GT(lastPicture, 0);
    ASSERT_LT(lastPicture, whole->duration - 2.5) << "the cut lies well before the end";

    const auto scene = opened(directory);
    ASSERT_EQ(scene->mediaProblems().size(), 1);
    EXPECT_EQ(scene->mediaProblems().first().kind, MediaProblem::Kind::CutShort);
    EXPECT_NEAR(scene->mediaProblems().first().lastPicture, lastPicture, 0.05);
    EXPECT_NEAR(scene->mediaProblems().first().duration, whole->duration, 0.05);
    EXPECT_TRUE(scene->mediaProblems().first().detail.isEmpty());
}

TEST_F(SceneProject, AnEventNamingNoShapeKeepsTheCursorShown) {
    const QString directory = project({StreamType::Screen, false});
    auto records = readMouseEvents(QDir(directory).filePath("recorded_output_mouse.json"));
    ASSERT_TRUE(records);
    for (RecordedMouseEvent& record : *records)
        if (record.timestamp == 3.0)
            record.cursorType = CursorType::fromRawValue("spinningWheel");
    ASSERT_TRUE(saveMouseEvents(directory, *records));

    const auto scene = opened(directory);
    scene->update(3.5);
    EXPECT_EQ(scene->currentCursorType(), CursorType(CursorType::Kind::Arrow));
    ASSERT_TRUE(scene->mouseNode());
    EXPECT_EQ(scene->mouseNode(), scene->cursorNodes().value(CursorType::Kind::Arrow));
    EXPECT_FALSE(scene->mouseNode()->hidden);
}

// A pointer that never entered the recorded area leaves no samples: no cursor is drawn, neither
// where the card's middle is nor after a change of the cursor settings.
TEST_F(SceneProject, WithoutPointerSamplesNoCursorIsDrawn) {
    struct Case {
        const char* name;
        QByteArray mouseFile;
    };
    const Case cases[] = {{"an empty list", "[]"}, {"an empty file", ""}};
    const auto drawnCursors = [](const Scene3D& scene) {
        int drawn = 0;
        for (const NodeTree::DrawItem& item : scene.nodeTree().drawList())
            for (const SceneNodePtr& cursor : scene.cursorNodes())
                drawn += item.node == cursor.get();
        return drawn;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString directory = project({StreamType::Area, false});
        ASSERT_TRUE(writeFileAtomically(QDir(directory).filePath("recorded_output_mouse.json"), c.mouseFile));
        const auto scene = Scene3D::forNewRecording(directory, nullptr, fixtureEnvironment());
        ASSERT_FALSE(scene->cursorNodes().isEmpty());
        EXPECT_TRUE(scene->springPositions().isEmpty());
        for (const double t : {0.0, 2.0, 5.0}) {
            scene->update(t);
            EXPECT_EQ(drawnCursors(*scene), 0) << t;
        }
        for (const double scale : {1.0, 2.0}) {
            scene->setMouseBaseScale(scale);
            scene->setIsCursorHidden(true);
            scene->setIsCursorHidden(false);
            scene->setForcedCursorType(CursorType(CursorType::Kind::Arrow));
            scene->update(1.0);
            EXPECT_EQ(drawnCursors(*scene), 0) << scale;
            scene->setForcedCursorType(std::nullopt);
        }
    }
    // With samples, the same look finds the drawn cursor.
    const auto recorded = Scene3D::forNewRecording(project({StreamType::Area, false}), nullptr, fixtureEnvironment());
    recorded->update(1.0);
    EXPECT_EQ(drawnCursors(*recorded), 1);
}

// A fullscreen block in a recording without a camera has nothing to show: the project log says
// so once for the scene, not at every frame, and the card stays.
TEST_F(SceneProject, AFullscreenBlockWithoutACameraIsReportedOnce) {
    LogCapture log;
    const auto scene = Scene3D::forNewRecording(project({StreamType::Area, false}), nullptr, fixtureEnvironment());
    scene->addLayoutGroup(1.0, 2.0, LayoutGroupType::Fullscreen);
    for (const double t : {0.5, 1.0, 1.5, 2.0, 2.5, 3.5})
        scene->update(t);
    EXPECT_EQ(log.count("Cannot apply fullscreen layout: camera node is missing"), 1);
    EXPECT_FALSE(scene->videoPlaneNode()->hidden);
}

TEST_F(SceneProject, AZoomOfOneKeepsThePathFinite) {
    const QString directory = project();
    SceneConfig settings = SceneConfig::newProject();
    settings.scenes = {block(0.5, 5.5, 1)};
    writeSettings(directory, settings);
    const auto scene = opened(directory);
    ASSERT_FALSE(scene->cameraMoveData().isEmpty());
    for (const PointTSWithVelocity& p : scene->cameraMoveData())
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.xv) && std::isfinite(p.yv));
    for (const double t : {0.0, 1.0, 3.0, 5.0}) {
        scene->update(t);
        const QVector3D position = scene->videoPlaneNode()->position;
        EXPECT_TRUE(std::isfinite(position.x()) && std::isfinite(position.y())) << t;
    }
}

TEST_F(SceneProject, ASavedWatermarkIsPlacedForTheRecordedFrame) {
    struct Library : WatermarkLibrary {
        std::optional<WatermarkPlacement> loadWatermark(const QString& id, const QString&) override { return watermark(id); }
        std::optional<WatermarkPlacement> watermark(const QString& id) const override {
            return id == entry.id ? std::optional(entry) : std::nullopt;
        }
        WatermarkPlacement entry;
    };
    auto library = std::make_shared<Library>();
    QImage logo(64, 64, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::blue);
    library->entry.id = QStringLiteral("logo");
    library->entry.originalPath = m_folder.filePath("logo.png");
    ASSERT_TRUE(logo.save(library->entry.originalPath));

    const QString directory = project();
    SceneConfig settings = SceneConfig::newProject();
    settings.selectedCustomWatermarkId = QStringLiteral("logo");
    writeSettings(directory, settings);
    UserDefaults::setValue(QStringLiteral("memberWatermarkEnabled"), true);
    SceneEnvironment environment = fixtureEnvironment();
    environment.watermarks = library;
    const auto scene = Scene3D::forOpenedProject(directory, nullptr, environment);
    UserDefaults::removeValue(QStringLiteral("memberWatermarkEnabled"));

    ASSERT_TRUE(scene->customWatermarkNode());
    const QVector3D expected = calculateWatermarkPosition(float(aspect), 0.05f, 0.05f, library->entry);
    EXPECT_NEAR(scene->customWatermarkNode()->position.x(), expected.x(), 1e-6);
    EXPECT_NEAR(scene->customWatermarkNode()->position.y(), expected.y(), 1e-6);
    EXPECT_EQ(scene->customWatermarkNode()->parent(), scene->nodeTree().root.get());
}

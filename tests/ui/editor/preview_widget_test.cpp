// What the preview says on standard output: when it is made, while its first frames are missing,
// and when it draws a frame without the screen's picture; and what it shows where nothing covers
// the frame, beside the exported video.

#include "editing_fixture.h"

#include "export/export_fixture.h"
#include "export/preview_frame_renderer.h"
#include "library/background_manager.h"
#include "library/watermark_manager.h"
#include "platform/media/video_frame_reader.h"
#include "project/app_language.h"
#include "project/project_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/editor/preview_widget.h"
#include "ui/library/scene_library_adapters.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

class PreviewOutputTest : public EditingTest {
public:
    void TearDown() override {
        preview.reset();
        EditingTest::TearDown();
    }

    // Makes the preview and shows it; returns what it wrote meanwhile.
    QStringList makePreview() {
        testing::internal::CaptureStdout();
        preview = std::make_unique<PreviewWidget>(*viewModel, scene, renderer);
        preview->resize(320, 180);
        preview->show();
        return capturedLines();
    }
    static QStringList capturedLines() {
        return QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits (events run) until the preview shows the frames of its time.
    bool waitForCurrentFrames() {
        return waitUntil([&] { return preview->isShowingCurrentFrames(); }, 60s);
    }

    PreviewFrameRenderer renderer;
    std::unique_ptr<PreviewWidget> preview;
};

} // namespace

TEST_F(PreviewOutputTest, AsksForDrawingsOnlyUntilTheFirstFramesAreIn) {
    ASSERT_TRUE(scene->cameraVideoPlaneNode());
    ASSERT_TRUE(scene->showCameraVideo());
    EXPECT_EQ(makePreview(), QStringList({QStringLiteral("init MetalViewCoordinator"), QStringLiteral("setNeedsDisplay")}));

    // The frames are decoded off the main thread: until they are delivered every playhead
    // change asks again.
    testing::internal::CaptureStdout();
    viewModel->setCurrentTime(1.0);
    viewModel->setCurrentTime(2.0);
    EXPECT_EQ(capturedLines(), QStringList({QStringLiteral("setNeedsDisplay"), QStringLiteral("setNeedsDisplay")}));

    ASSERT_TRUE(waitForCurrentFrames());
    testing::internal::CaptureStdout();
    viewModel->setCurrentTime(3.0);
    const bool drawn = waitForCurrentFrames();
    EXPECT_EQ(capturedLines(), QStringList());
    EXPECT_TRUE(drawn);
}

TEST_F(PreviewOutputTest, AFrameWithoutTheScreensPictureSaysSo) {
    // The recording is gone: its loader answers with no picture, and the preview draws what it has.
    ASSERT_TRUE(QFile::remove(scene->videoConfig()->filePaths.videoPath()));
    makePreview();
    QSignalSpy rendered(&renderer, &PreviewFrameRenderer::frameRendered);
    testing::internal::CaptureStdout();
    const bool drawn = waitUntil([&] { return !rendered.isEmpty(); }, 60s);
    const QStringList lines = capturedLines();
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(lines.contains(QStringLiteral("metalView videoTexture is nil"))) << lines.join(u'|').toStdString();
    // Without a screen frame the preview keeps asking on every change.
    testing::internal::CaptureStdout();
    viewModel->setCurrentTime(1.0);
    EXPECT_EQ(capturedLines(), QStringList({QStringLiteral("setNeedsDisplay")}));
}

// Where the background image is see-through and nothing else covers the frame, the exported video
// shows the clear colour, a linear 0.1 grey, and the preview shows the same (and the same white
// where the image is opaque).
TEST_F(PreviewOutputTest, WhereNothingCoversTheFrameTheVideoAndThePreviewShowTheClearGrey) {
    // An image of the recording's proportions: opaque white above, clear below.
    const QDir work(folder.path());
    QImage picture(320, 180, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(0, 0, 320, 90, Qt::white);
    const QString picturePath = work.filePath(QStringLiteral("half-clear.png"));
    ASSERT_TRUE(picture.save(picturePath));
    BackgroundManager backgrounds(work.filePath(QStringLiteral("backgrounds")));
    WatermarkManager watermarks(work.filePath(QStringLiteral("watermarks")));
    std::optional<Expected<CustomBackground>> added;
    backgrounds.addBackground(picturePath, std::nullopt, [&](const Expected<CustomBackground>& entry) { added = entry; });
    ASSERT_TRUE(waitUntil([&] { return added.has_value(); }, 30s));
    ASSERT_TRUE(*added) << added->error().description().toStdString();
    const SceneEnvironment environment = librarySceneEnvironment(backgrounds, watermarks);

    // The recording (320 × 180, no camera, no cursor) as a card of half the size in the middle.
    const QString project = makeExportFixtureProject(folder.path());
    scene = Scene3D::forOpenedProject(project, ProjectManager::loadVideoConfig(project), environment);
    ASSERT_TRUE(scene);
    scene->setScale(0.5);
    scene->setCustomBackgroundId((*added)->id);
    scene->setBackgroundType(BackgroundType::Custom);
    viewModel->setCurrentTime(0);

    auto renderer = Renderer::create(
        Scene3D::forExport(project, scene->makeSceneConfig(), scene->videoConfig(), environment), {0, 0}, 30, 1.0);
    ASSERT_TRUE(renderer) << renderer.error().description().toStdString();
    const QString output = work.filePath(QStringLiteral("clear.mp4"));
    const ExportRun run = runExport(*renderer, output);
    ASSERT_TRUE(run.result && run.result->succeeded());
    auto reader = VideoFrameReader::open(output);
    ASSERT_TRUE(reader);
    auto exported = (*reader)->readFrame();
    ASSERT_TRUE(exported && *exported);
    const VideoFrame& video = **exported;
    ASSERT_EQ(QSize(video.width, video.height), QSize(320, 180));

    makePreview();
    ASSERT_TRUE(waitForCurrentFrames());
    const QImage shown = preview->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(320, 180));

    struct Place {
        QPoint at;
        int level; // 0 black, 255 white
    };
    // Below the card's shadow in the clear half; beside the card in the white half. The clear
    // colour in the picture: linear 0.1, sRGB-encoded.
    const int clear = 89;
    for (const Place& place : {Place{{12, 168}, clear}, Place{{160, 172}, clear}, Place{{308, 168}, clear},
                               Place{{12, 12}, 255}, Place{{308, 30}, 255}}) {
        SCOPED_TRACE(testing::Message() << place.at.x() << "," << place.at.y());
        const uint8_t* pixel = video.row(place.at.y()) + place.at.x() * 4;
        const QColor inVideo(pixel[2], pixel[1], pixel[0]);
        const QColor inPreview = shown.pixelColor(place.at);
        for (const QColor& colour : {inVideo, inPreview})
            for (int channel : {colour.red(), colour.green(), colour.blue()})
                EXPECT_NEAR(channel, place.level, 4) << colour.name().toStdString();
    }
}

// Where the graphics library refuses OpenGL 3.3 (the test run with it told so), the preview says
// why in the interface's language over its dark background, the library's own words after it.
TEST_F(PreviewOutputTest, WithoutOpenGlThePreviewSaysWhyInTheInterfacesLanguage) {
    if (qEnvironmentVariableIsEmpty("QUORVEX_TEST_WITHOUT_OPENGL"))
        GTEST_SKIP() << "runs where the graphics library refuses OpenGL 3.3";
    LanguageManager::shared().setSelectedLanguage(AppLanguage::Chinese);
    const auto english = qScopeGuard([] { LanguageManager::shared().setSelectedLanguage(AppLanguage::English); });
    makePreview();
    ASSERT_TRUE(waitUntil([&] { return !preview->failure().isEmpty(); }, 60s));
    EXPECT_FALSE(preview->isRendererReady());
    const QStringList lines = preview->failure().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << preview->failure().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("无法绘制预览："))) << lines[0].toStdString();
    EXPECT_TRUE(latinWords(lines[0], {QStringLiteral("OpenGL")}).isEmpty()) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("系统提示："))) << lines[1].toStdString();

    // The text is drawn: light pixels on the dark background.
    const QImage shown = preview->grab().toImage();
    int light = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            light += qGray(shown.pixel(x, y)) > 128;
    EXPECT_GT(light, 20);
    saveScreenshot(*preview, QStringLiteral("editor_preview_without_opengl_zh-Hans"));
}

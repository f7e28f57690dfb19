// What the preview says on standard output: when it is made, while its first frames are missing,
// and when it draws a frame without the screen's picture.

#include "editing_fixture.h"

#include "export/preview_frame_renderer.h"
#include "support/test_support.h"
#include "ui/editor/preview_widget.h"

#include <QFile>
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

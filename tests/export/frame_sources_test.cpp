// Where export frames come from: the source frame rule and the black-frame warm-up.

#include "export/black_frame_check.h"
#include "export/export_fixture.h"
#include "export/preview_frame_loader.h"
#include "export/preview_frame_renderer.h"
#include "export/render_lane.h"
#include "export/video_frame_processor.h"
#include "project/video_config.h"
#include "render/offscreen_renderer.h"
#include "render/scene_test_trees.h"
#include "render/test_renderers.h"
#include "support/test_support.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace qv {
namespace {

class VideoFrameProcessorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // 2 s of a 30 fps counter video.
        s_project = test::makeExportFixtureProject(test::testHome(), {QSize(320, 180), 30, 2, false, false, false});
    }

    static VideoFrameProcessor open(double duration, VideoPixelFormat format = VideoPixelFormat::bgra) {
        auto reader = VideoFrameReader::open(QDir(s_project).filePath(RecordedFileName::screenVideo), format);
        EXPECT_TRUE(reader);
        return VideoFrameProcessor(std::move(*reader), duration, 30);
    }

    static int counterAt(VideoFrameProcessor& processor, double s, double c) {
        const VideoFrameProcessor::Frame frame = processor.frame(s, c);
        return frame.picture ? test::readFrameCounter(*frame.picture) : -2;
    }

    static inline QString s_project;
};

TEST_F(VideoFrameProcessorTest, ShowsTheFrameWhoseIntervalHoldsTheSourceTime) {
    VideoFrameProcessor processor = open(2.0);
    struct Case {
        double s;
        int counter;
    };
    const Case cases[] = {
        {0, 0},
        {0, 0},               // the warm-up's frame is shown again
        {1.0 / 30, 1},        // a frame stamped exactly s is shown at s
        {1.5 / 30, 1},
        {0.5, 15},
        {0.4, 15},            // time going back does not rewind
        {0.6, 18},
        {2.0, 59},            // the last frame
        {5.0, 59},            // past the end of the video: still the last frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(counterAt(processor, c.s, std::min(c.s, 2.0)), c.counter) << "s = " << c.s;
}

TEST_F(VideoFrameProcessorTest, EndsAfterTheTimeline) {
    VideoFrameProcessor processor = open(1.0);
    EXPECT_EQ(counterAt(processor, 0, 0), 0);
    EXPECT_EQ(counterAt(processor, 3.0 / 30, 3.0 / 30), 3);
    EXPECT_EQ(counterAt(processor, 1.0, 1.0), 30);            // the timeline's end still has a frame
    EXPECT_FALSE(processor.frame(1.0, 1.0 + 1e-9).picture);   // past it: none
}

TEST_F(VideoFrameProcessorTest, TheIdChangesExactlyWithThePicture) {
    VideoFrameProcessor processor = open(2.0);
    const auto a = processor.frame(0.5, 0.5);
    const auto b = processor.frame(0.5, 0.5);
    const auto c = processor.frame(0.6, 0.6);
    EXPECT_NE(a.id, 0u);
    EXPECT_EQ(a.id, b.id);
    EXPECT_NE(b.id, c.id);
}

// A recording repeats a still screen's picture: the repeat is a new decoded frame with the
// same pixels, and keeps the id, so the export can tell the picture has not changed.
TEST(VideoFrameProcessor, ARepeatedPictureKeepsItsId) {
    const QString project =
        test::makeExportFixtureProject(test::testHome(), {QSize(320, 180), 30, 1, false, false, false, 3});
    auto reader = VideoFrameReader::open(QDir(project).filePath(RecordedFileName::screenVideo));
    ASSERT_TRUE(reader);
    VideoFrameProcessor processor(std::move(*reader), 1, 30);
    std::vector<VideoFrameProcessor::Frame> frames;
    for (int i = 0; i < 7; ++i)
        frames.push_back(processor.frame(i / 30.0, i / 30.0));
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(frames[size_t(i)].picture);
        EXPECT_EQ(test::readFrameCounter(*frames[size_t(i)].picture), i - i % 3) << "frame " << i;
    }
    EXPECT_NE(frames[0].picture, frames[1].picture) << "each is a frame of its own";
    EXPECT_EQ(frames[0].id, frames[1].id);
    EXPECT_EQ(frames[1].id, frames[2].id);
    EXPECT_NE(frames[2].id, frames[3].id);
    EXPECT_EQ(frames[3].id, frames[5].id);
    EXPECT_NE(frames[5].id, frames[6].id);
}

QImage filled(QColor color, QSize size = {64, 36}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The export's lanes take decoded frames in turn and draw each only where it differs from the
// picture their target shows, four frames old with two lanes of two targets: every frame of a
// recording must still come out as its whole picture drawn afresh from RGBA, also when the lanes
// get the decoded 4:2:0 planes and upload them in RGBA bands.
TEST_F(VideoFrameProcessorTest, LanesDrawingOnlyWhatChangedGiveEveryFramesWholePicture) {
    for (const VideoPixelFormat format : {VideoPixelFormat::rgba, VideoPixelFormat::i420}) {
        SCOPED_TRACE(format == VideoPixelFormat::rgba ? "RGBA" : "I420");
        VideoFrameProcessor processor = open(2.0, format);
        VideoFrameProcessor reference = open(2.0, VideoPixelFormat::rgba);
        const QSize size(480, 270);
        std::vector<std::unique_ptr<OffscreenRenderer>> lanes;
        std::vector<YuvRowConverter> converters(2);
        for (int i = 0; i < 2; ++i) {
            auto lane = OffscreenRenderer::create(QSizeF(size), 1);
            ASSERT_TRUE(lane) << lane.error().message.toStdString();
            lanes.push_back(std::move(*lane));
        }
        OffscreenRenderer& whole = test::offscreenRenderer(size);
        test::TestScene scene({.backgroundColor = QColor("#1E293B")});
        const SceneNodePtr cursor = scene.addCursor({.image = filled(Qt::black, {12, 18}), .position = {0.2, 0.1}});
        std::vector<std::deque<QImage>> expected(lanes.size());
        int compared = 0;
        const auto take = [&](size_t lane) {
            ASSERT_TRUE(lanes[lane]->takeFrame([&](const PixelView& frame) {
                EXPECT_EQ(test::copyOf(frame), expected[lane].front()) << "frame " << compared;
            }));
            expected[lane].pop_front();
            ++compared;
        };
        for (int i = 0; i < 60; ++i) {
            const VideoFrameProcessor::Frame frame = processor.frame(i / 30.0, i / 30.0);
            const VideoFrameProcessor::Frame rgba = reference.frame(i / 30.0, i / 30.0);
            ASSERT_TRUE(frame.picture && rgba.picture);
            ASSERT_EQ(frame.picture->format, format);
            if (i % 10 == 0)
                cursor->position += QVector3D(0.05f, 0.02f, 0);
            const VideoFrame& picture = *rgba.picture;
            // No id: drawn whole.
            const PixelView afresh{picture.pixels.data(), picture.stride, QSize(picture.width, picture.height), 0,
                                   PixelView::Order::rgba};
            const size_t lane = size_t(i) % lanes.size();
            expected[lane].push_back(whole.renderImage(scene.tree, {afresh, {}}));
            // As a render lane: the frame drawn, the oldest handed over, then the frame read back.
            PixelView::RowSource rows;
            ASSERT_TRUE(lanes[lane]->drawFrame(scene.tree, {imageOf(frame, converters[lane], rows), {}}));
            if (lanes[lane]->isFull())
                take(lane);
            ASSERT_TRUE(lanes[lane]->readBack());
        }
        for (size_t lane = 0; lane < lanes.size(); ++lane)
            while (lanes[lane]->pendingFrames() > 0)
                take(lane);
        EXPECT_EQ(compared, 60);
    }
}

// The editor's preview shows the recorded frame the export shows for the same time, after a
// jump anywhere (forward or back) as after a playback step, at each export frame rate.
TEST_F(VideoFrameProcessorTest, ThePreviewShowsTheFrameTheExportShows) {
    const QString path = QDir(s_project).filePath(RecordedFileName::screenVideo);
    struct Case {
        double s;
        int counter;  // at 60 and at 30 frames per second
    };
    // Frame k is stamped k / 30 s.
    const Case cases[] = {
        {1.03, 31},      // a jump forward, 3 ms before frame 31
        {0.496, 15},     // a jump back, 4 ms before frame 15
        {0.506, 15},     // a playback step
        {0.53, 16},      // a step that ends 3 ms before frame 16
        {1.02, 30},      // 13 ms before frame 31: nearer frame 30 at 60 fps
        {0.0, 0},
        {1.99, 59},      // after the last frame
    };
    for (const double frameRate : {60.0, 30.0}) {
        PreviewFrameLoader preview(path, frameRate);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.s << " s at " << frameRate << " fps");
            auto reader = VideoFrameReader::open(path);
            ASSERT_TRUE(reader);
            VideoFrameProcessor exported(std::move(*reader), 2.0, frameRate);
            const int exportedCounter = counterAt(exported, c.s, c.s);
            preview.request(c.s);
            ASSERT_TRUE(test::waitUntil([&] { return preview.isCurrent(); }));
            ASSERT_TRUE(preview.frame());
            EXPECT_EQ(test::readFrameCounter(*preview.frame()), exportedCounter);
            if (frameRate == 60) {
                EXPECT_EQ(exportedCounter, c.counter);
            }
        }
    }
}

// Playback moves the playhead by uneven steps (a late tick comes right after the one before
// it): a step that stays before the time of the frame shown, which was shown as the nearer
// one, keeps that frame instead of seeking back to the key frame and decoding it again, and
// the preview still shows what the export shows at every step.
TEST_F(VideoFrameProcessorTest, SmallPlaybackStepsBeforeTheNearerFrameKeepItWithoutDecodingAgain) {
    const QString path = QDir(s_project).filePath(RecordedFileName::screenVideo);
    // Frame 15 is stamped 0.5 s; at 60 fps it is shown from 0.4917 s, at 30 fps from 0.4834 s.
    const double steps[] = {0.480, 0.486, 0.493, 0.496, 0.498, 0.4995, 0.505, 0.52, 0.53};
    for (const double frameRate : {60.0, 30.0}) {
        PreviewFrameLoader preview(path, frameRate);
        int lastCounter = -1;
        quint64 lastId = 0;
        for (const double s : steps) {
            SCOPED_TRACE(testing::Message() << s << " s at " << frameRate << " fps");
            auto reader = VideoFrameReader::open(path);
            ASSERT_TRUE(reader);
            VideoFrameProcessor exported(std::move(*reader), 2.0, frameRate);
            const int exportedCounter = counterAt(exported, s, s);
            preview.request(s);
            ASSERT_TRUE(test::waitUntil([&] { return preview.isCurrent(); }));
            ASSERT_TRUE(preview.frame());
            const int counter = test::readFrameCounter(*preview.frame());
            EXPECT_EQ(counter, exportedCounter);
            if (counter == lastCounter) {
                EXPECT_EQ(preview.frameId(), lastId) << "the frame on screen was decoded again";
            }
            lastCounter = counter;
            lastId = preview.frameId();
        }
    }
}

// A 16:9 frame with one plane filling it, in the colour given, and a small square in front.
struct PreviewTree {
    NodeTree tree;
    SceneNodePtr fill = std::make_shared<SceneNode>();
    SceneNodePtr square = std::make_shared<SceneNode>();

    explicit PreviewTree(QColor color) {
        fill->geometry = PlaneGeometry{16.0 / 9.0, 1.0};
        fill->material = std::make_shared<Material>();
        fill->material->color = color;
        square->geometry = PlaneGeometry{0.2, 0.2};
        square->position = QVector3D(0, 0, 1);
        square->material = std::make_shared<Material>();
        square->material->color = Qt::white;
        tree.root->addChild(fill);
        tree.root->addChild(square);
    }
};

PreviewFrameRenderer::Frame previewFrame(NodeTree tree) {
    PreviewFrameRenderer::Frame frame;
    frame.tree = std::move(tree);
    frame.size = QSize(160, 90);
    return frame;
}

// The preview's frames are drawn on the renderer's own thread, one at a time: a frame asked
// for while one is drawn waits, replaced by any newer one, so the images come back on the
// main thread for the first and the newest frames asked for.
TEST(PreviewFrameRenderer, DrawsTheNewestFrameAskedForOnItsOwnThread) {
    PreviewFrameRenderer renderer;
    QSignalSpy rendered(&renderer, &PreviewFrameRenderer::frameRendered);
    NodeTreeSnapshots snapshots;
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
    std::vector<quint64> ids;
    for (const QColor& color : colors)
        ids.push_back(renderer.render(previewFrame(snapshots.take(PreviewTree(color).tree))));
    ASSERT_TRUE(test::waitUntil([&] { return rendered.size() == 2; }, std::chrono::seconds(60)))
        << renderer.failure().toStdString();
    EXPECT_TRUE(renderer.isReady());
    QTest::qWait(100);
    ASSERT_EQ(rendered.size(), 2);
    for (const auto& [index, id, color] : {std::tuple{0, ids[0], QColor(Qt::red)}, std::tuple{1, ids[2], QColor(Qt::blue)}}) {
        EXPECT_EQ(rendered[index][0].toULongLong(), id);
        const QImage image = rendered[index][1].value<QImage>();
        ASSERT_EQ(image.size(), QSize(160, 90));
        EXPECT_EQ(image.pixelColor(10, 10), color);
        EXPECT_EQ(image.pixelColor(80, 45), QColor(Qt::white));
    }
    EXPECT_FALSE(renderer.isRendering());
}

// The render thread reads a snapshot while the scene goes on changing its tree: the snapshot
// shows the tree as it was taken, and shares a material with the previous snapshot only while
// it stays the same (so the renderer keeps its textures).
TEST(PreviewFrameRenderer, SnapshotsKeepTheTreeAsItWasTaken) {
    PreviewTree scene(Qt::red);
    NodeTreeSnapshots snapshots;
    const NodeTree first = snapshots.take(scene.tree);
    scene.fill->material->color = Qt::green;
    scene.square->position = QVector3D(0.5f, 0, 1);
    const NodeTree second = snapshots.take(scene.tree);
    scene.square->hidden = true;
    const NodeTree third = snapshots.take(scene.tree);

    const auto planes = [](const NodeTree& tree) { return tree.drawList(); };
    ASSERT_EQ(planes(first).size(), 2u);
    ASSERT_EQ(planes(second).size(), 2u);
    ASSERT_EQ(planes(third).size(), 1u) << "a hidden node is left out";
    EXPECT_EQ(planes(first)[0].node->material->color, QColor(Qt::red));
    EXPECT_EQ(planes(second)[0].node->material->color, QColor(Qt::green));
    EXPECT_NE(planes(first)[0].node->material, scene.fill->material);
    EXPECT_NE(planes(first)[0].node->material, planes(second)[0].node->material) << "the fill's colour changed";
    EXPECT_EQ(planes(first)[1].node->material, planes(second)[1].node->material) << "the square's material did not";
    EXPECT_EQ(planes(second)[0].node->material, planes(third)[0].node->material);
    EXPECT_EQ(planes(first)[1].node->position, QVector3D(0, 0, 1));
    EXPECT_EQ(planes(second)[1].node->position, QVector3D(0.5f, 0, 1));

    PreviewFrameRenderer renderer;
    QSignalSpy rendered(&renderer, &PreviewFrameRenderer::frameRendered);
    renderer.render(previewFrame(first));
    ASSERT_TRUE(test::waitUntil([&] { return rendered.size() == 1; }, std::chrono::seconds(60)));
    const QImage image = rendered[0][1].value<QImage>();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(80, 45), QColor(Qt::white));
}

// The images prepared ahead of the first frame are uploaded without their mipmaps (they take
// longer than the upload), so the first frame comes sooner; they are made right after it, and
// the frame drawn then is the full picture: the one a renderer that made them at once draws.
TEST(PreviewFrameRenderer, PreparedImagesGetTheirMipmapsRightAfterTheFirstFrame) {
    // One-pixel stripes, drawn six times smaller: only mipmaps average them evenly.
    QImage stripes(1000, 562, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    PreviewTree scene(Qt::red);
    scene.fill->material->source = TextureSource::Image;
    scene.fill->material->image = stripes;
    NodeTreeSnapshots snapshots;
    const NodeTree tree = snapshots.take(scene.tree);

    PreviewFrameRenderer renderer;
    QSignalSpy rendered(&renderer, &PreviewFrameRenderer::frameRendered);
    qsizetype framesBeforeRefined = -1;
    QObject::connect(&renderer, &PreviewFrameRenderer::imagesRefined, &renderer,
                     [&] { framesBeforeRefined = rendered.size(); });
    renderer.prepareImages(SceneRenderer::imagesOf(tree));
    renderer.render(previewFrame(tree));
    ASSERT_TRUE(test::waitUntil([&] { return framesBeforeRefined >= 0; }, std::chrono::seconds(60)))
        << renderer.failure().toStdString();
    EXPECT_EQ(framesBeforeRefined, 1) << "the first frame is handed over before the mipmaps are made";
    const QImage first = rendered[0][1].value<QImage>();
    ASSERT_EQ(first.size(), QSize(160, 90));
    EXPECT_NE(first.pixelColor(10, 10), QColor(Qt::red)) << "the first frame shows the image";

    renderer.render(previewFrame(tree));
    ASSERT_TRUE(test::waitUntil([&] { return rendered.size() == 2; }, std::chrono::seconds(60)));
    PreviewFrameRenderer reference;
    QSignalSpy referenceRendered(&reference, &PreviewFrameRenderer::frameRendered);
    reference.render(previewFrame(tree));
    ASSERT_TRUE(test::waitUntil([&] { return referenceRendered.size() == 1; }, std::chrono::seconds(60)));
    const QImage full = referenceRendered[0][1].value<QImage>();
    EXPECT_EQ(rendered[1][1].value<QImage>(), full);
    // The full picture is the stripes' even grey along a row.
    int darkest = 255;
    int lightest = 0;
    for (int x = 20; x < 60; ++x) {
        darkest = std::min(darkest, full.pixelColor(x, 10).red());
        lightest = std::max(lightest, full.pixelColor(x, 10).red());
    }
    EXPECT_LE(lightest - darkest, 4);
    QTest::qWait(100);
    EXPECT_EQ(framesBeforeRefined, 1) << "the mipmaps are made once";
}

TEST(BlackFrameCheck, CountsDarkSamples) {
    EXPECT_TRUE(isBlackScreen(filled(Qt::black), 0.1));
    EXPECT_FALSE(isBlackScreen(filled(Qt::white), 0.1));
    EXPECT_FALSE(isBlackScreen(filled(QColor(64, 64, 64)), 0.1));
    EXPECT_TRUE(isBlackScreen(filled(QColor(20, 20, 20)), 0.1));
    EXPECT_TRUE(isBlackScreen(QImage(), 0.1));
    EXPECT_TRUE(isBlackScreen(filled(Qt::white, QSize(0, 0)), 0.1));

    // A pixel exactly at the threshold is not dark.
    const QRgb grey = qRgb(51, 51, 51);
    const double luminance = 0.299 * 51 / 255.0 + 0.587 * 51 / 255.0 + 0.114 * 51 / 255.0;
    EXPECT_FALSE(isDarkPixel(grey, luminance));
    EXPECT_TRUE(isDarkPixel(grey, std::nextafter(luminance, 1.0)));

    // Black means more than 80 of 100 samples dark.
    EXPECT_FALSE(isBlackSampleCount(80));
    EXPECT_TRUE(isBlackSampleCount(81));

    // Half dark, half light: never black.
    QImage half = filled(Qt::white);
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width() / 2; ++x)
            half.setPixel(x, y, qRgb(0, 0, 0));
    QRandomGenerator random(7);
    EXPECT_FALSE(isBlackScreen(half, 0.1, random));
}

// Where the picture is transparent nothing dark shows, whatever format holds it; a translucent
// pixel counts by its own colour.
TEST(BlackFrameCheck, TransparentPixelsAreNotDark) {
    struct Case {
        const char* name;
        QColor colour;
        bool black;
    };
    const Case cases[] = {
        {"opaque black", QColor(0, 0, 0), true},
        {"transparent", QColor(0, 0, 0, 0), false},
        {"transparent white", QColor(255, 255, 255, 0), false},
        {"faint white", QColor(255, 255, 255, 20), false},
        {"translucent black", QColor(0, 0, 0, 128), true},
        {"opaque white", QColor(255, 255, 255), false},
    };
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32,
                                        QImage::Format_RGBA8888_Premultiplied}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in format " + std::to_string(int(format)));
            QImage image(32, 32, format);
            image.fill(c.colour);
            EXPECT_EQ(isBlackScreen(image, 0.1), c.black);
        }
    }
}

TEST(BlackFrameCheck, SnapshotName) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1738332309045, Qt::UTC);
    EXPECT_EQ(diagnosticSnapshotName(time, 0), QStringLiteral("screen_capture_1738332309_045_frame0.png"));
    EXPECT_EQ(diagnosticSnapshotName(time.addMSecs(955), 12), QStringLiteral("screen_capture_1738332310_000_frame12.png"));
}

TEST(BlackFrameWarmUp, WaitsWhileThePictureIsBlackAndSavesEverySnapshot) {
    struct Case {
        const char* name;
        int blackSnapshots;
        int attempts;
        BlackFrameWarmUp::Outcome outcome;
        int snapshots;
    };
    const Case cases[] = {
        {"not black at once", 0, 10, BlackFrameWarmUp::Outcome::notBlack, 1},
        {"black twice, then not", 2, 10, BlackFrameWarmUp::Outcome::notBlack, 3},
        {"black throughout", 100, 10, BlackFrameWarmUp::Outcome::timedOut, 10},
    };
    int folder = 0;
    for (const Case& c : cases) {
        const QString dir = QDir(test::testHome()).filePath(QStringLiteral("warm-up-%1").arg(++folder));
        QDir().mkpath(dir);
        int taken = 0;
        const BlackFrameWarmUp warmUp{c.attempts, std::chrono::milliseconds(1), 0.1};
        const std::atomic<bool> cancelled = false;
        const auto outcome = warmUp.run([&] { return filled(taken++ < c.blackSnapshots ? Qt::black : Qt::white); },
                                        [&](const QImage& image) { saveDiagnosticSnapshot(image, dir); }, cancelled);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(taken, c.snapshots) << c.name;
        // Snapshots taken within one millisecond share a name; at least one of them is there.
        EXPECT_GE(QDir(dir).entryList({QStringLiteral("screen_capture_*.png")}, QDir::Files).size(), 1) << c.name;
    }
    const std::atomic<bool> cancelled = true;
    int taken = 0;
    EXPECT_EQ(BlackFrameWarmUp{}.run([&] { ++taken; return filled(Qt::black); }, [](const QImage&) {}, cancelled),
              BlackFrameWarmUp::Outcome::cancelled);
    EXPECT_EQ(taken, 0);
}

} // namespace
} // namespace qv

// The offscreen pipeline around the scene renderer: asynchronous read-back, the preview's
// presentation path, frame inputs (CPU pixels, frame ids, GPU textures, none), sizes, clearing
// and use from another thread.

#include "base/serial_queue.h"
#include "platform/gl/egl_context.h"
#include "platform/gl/gl_framebuffer.h"
#include "render/frame_changes.h"
#include "render/offscreen_renderer.h"
#include "render/scene_renderer.h"
#include "render/scene_test_trees.h"
#include "render/test_renderers.h"

#include <QPainter>

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>
#include <limits>

namespace qv::test {
namespace {

const QSize smallFrame(320, 180);

QImage solidFrame(QColor color, QSize size = {64, 36}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x)
            worst = std::max(worst, std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])));
    return worst;
}

TestScene composition() {
    TestScene scene({.backgroundColor = QColor("#8EA7E9")});
    scene.addCamera({.shape = "circle", .position = "bottomRight"});
    scene.addWatermark({.image = solidFrame(Qt::black, {40, 20}), .position = "topLeft", .opacity = 0.6});
    return scene;
}

TEST(RenderPipelineTest, AsynchronousReadBackDeliversEveryFrameInOrder) {
    Expected<std::unique_ptr<OffscreenRenderer>> made = OffscreenRenderer::create(QSizeF(smallFrame), 2);
    ASSERT_TRUE(made) << made.error().message.toStdString();
    OffscreenRenderer& renderer = **made;
    TestScene scene = composition();
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};

    std::vector<QImage> expected;
    for (const QColor& color : colors)
        expected.push_back(renderer.renderImage(scene.tree, framesOf(solidFrame(color), makeCameraFrame())));

    std::vector<QImage> received;
    const auto take = [&] { ASSERT_TRUE(renderer.takeFrame([&](const PixelView& frame) { received.push_back(copyOf(frame)); })); };
    for (const QColor& color : colors) {
        if (renderer.isFull())
            take();
        const QImage screen = solidFrame(color);
        ASSERT_TRUE(renderer.renderFrame(scene.tree, framesOf(screen, makeCameraFrame())));
    }
    EXPECT_FALSE(renderer.renderFrame(scene.tree, {})) << "a full ring refuses more frames";
    while (renderer.pendingFrames() > 0)
        take();
    EXPECT_FALSE(renderer.takeFrame([](const PixelView&) {}));

    ASSERT_EQ(received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(largestDifference(received[i], expected[i]), 0) << "frame " << i;
    EXPECT_GE(renderer.secondsWaitingForReadback(), 0.0);
}

TEST(RenderPipelineTest, FrameInputsAreUploadedOnlyWhenTheirIdChanges) {
    OffscreenRenderer& renderer = offscreenRenderer(smallFrame);
    TestScene scene({.backgroundColor = Qt::white, .scale = 1, .cornerRadius = 0, .shadowSize = 0});
    const QImage red = solidFrame(Qt::red);
    const QImage blue = solidFrame(Qt::blue);
    const auto centre = [&](const QImage& frame, quint64 id) {
        FrameInputs frames;
        frames.screen = PixelView{frame.constBits(), frame.bytesPerLine(), frame.size(), id};
        return renderer.renderImage(scene.tree, frames).pixelColor(160, 90);
    };
    EXPECT_EQ(centre(red, 7), QColor(Qt::red));
    EXPECT_EQ(centre(blue, 7), QColor(Qt::red)) << "same id: the frame on the GPU is reused";
    EXPECT_EQ(centre(blue, 8), QColor(Qt::blue));
    EXPECT_EQ(centre(red, 0), QColor(Qt::red)) << "id 0 always uploads";
}

// Frames in flight are drawn into targets in turn, each with textures of its own: a frame kept
// on the GPU by its id must show in whichever target the next frame is drawn.
TEST(RenderPipelineTest, FramesKeptByIdShowInEveryFrameInFlight) {
    Expected<std::unique_ptr<OffscreenRenderer>> made = OffscreenRenderer::create(QSizeF(smallFrame), 2);
    ASSERT_TRUE(made) << made.error().message.toStdString();
    OffscreenRenderer& renderer = **made;
    TestScene scene({.backgroundColor = Qt::white, .scale = 1, .cornerRadius = 0, .shadowSize = 0});
    const QImage red = solidFrame(Qt::red);
    const QImage blue = solidFrame(Qt::blue);
    const struct {
        const QImage* frame;
        quint64 id;
    } steps[] = {{&red, 7}, {&red, 7}, {&red, 7}, {&blue, 8}, {&blue, 8}, {&red, 7}, {&blue, 9}};
    const QColor shown[] = {Qt::red, Qt::red, Qt::red, Qt::blue, Qt::blue, Qt::red, Qt::blue};

    std::vector<QColor> received;
    const auto take = [&] {
        ASSERT_TRUE(renderer.takeFrame([&](const PixelView& frame) { received.push_back(copyOf(frame).pixelColor(160, 90)); }));
    };
    for (const auto& step : steps) {
        if (renderer.isFull())
            take();
        FrameInputs frames;
        frames.screen = PixelView{step.frame->constBits(), step.frame->bytesPerLine(), step.frame->size(), step.id};
        ASSERT_TRUE(renderer.renderFrame(scene.tree, frames));
    }
    while (renderer.pendingFrames() > 0)
        take();
    ASSERT_EQ(received.size(), std::size(shown));
    for (size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ(received[i], shown[i]) << "frame " << i;
}

TEST(RenderPipelineTest, FramesInEitherChannelOrderShowTheSamePicture) {
    OffscreenRenderer& renderer = offscreenRenderer(smallFrame);
    TestScene scene({.backgroundColor = Qt::white});
    const QImage bgra = makeScreenFrame();
    const QImage rgba = bgra.convertToFormat(QImage::Format_RGBA8888);
    FrameInputs frames;
    frames.screen = PixelView{rgba.constBits(), rgba.bytesPerLine(), rgba.size(), 0, PixelView::Order::rgba};
    EXPECT_EQ(largestDifference(renderer.renderImage(scene.tree, frames), renderer.renderImage(scene.tree, framesOf(bgra))),
              0);
}

TEST(RenderPipelineTest, PlanesWithoutTheirFrameShowTheirMaterialColour) {
    OffscreenRenderer& renderer = offscreenRenderer(smallFrame);
    TestScene scene({.backgroundColor = Qt::white, .shadowSize = 0});
    const CameraBox box = scene.addCamera({.shape = "square", .position = "middleCenter", .shadowSize = 0});
    const QImage frame = renderer.renderImage(scene.tree, {});
    EXPECT_EQ(frame.pixelColor(40, 30), QColor(Qt::black)) << "the card stays black until the screen comes";
    const QPointF camera = pixelOf(box.centre, smallFrame);
    EXPECT_EQ(frame.pixelColor(int(camera.x()), int(camera.y())), QColor(Qt::black))
        << "the camera plane is transparent: the card below shows";
}

// A scene renderer in a context of its own, drawing into a small target; members go in reverse
// order, the context last.
class DirectRenderer {
public:
    DirectRenderer()
        : m_context(EglContext::create()), m_renderer(SceneRenderer::create()),
          m_target(GlFramebuffer::create(smallFrame)) {}

    bool isValid() const { return m_context && m_renderer && m_target; }
    SceneRenderer& renderer() { return **m_renderer; }

    // Draws the tree and reads one pixel of the target.
    QColor pixel(const NodeTree& tree, const FrameInputs& frames, QPoint at) {
        renderer().render(tree, frames, *m_target);
        uchar bgra[4];
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target->id());
        glReadPixels(at.x(), at.y(), 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
        return QColor(bgra[2], bgra[1], bgra[0]);
    }

private:
    Expected<std::unique_ptr<EglContext>> m_context;
    Expected<std::unique_ptr<SceneRenderer>> m_renderer;
    Expected<GlFramebuffer> m_target;
};

TEST(RenderPipelineTest, FramesMayComeAsTexturesOfTheContext) {
    DirectRenderer direct;
    ASSERT_TRUE(direct.isValid());
    // A texture the caller made in the renderer's context, as a GPU decoder would.
    GlTexture texture = GlTexture::create({4, 4}, GlTexture::Encoding::Srgb);
    const QImage green = solidFrame(QColor(0, 255, 0), {4, 4});
    texture.uploadBgra(green.constBits(), green.bytesPerLine());

    TestScene scene({.backgroundColor = Qt::white, .scale = 1, .cornerRadius = 0, .shadowSize = 0});
    FrameInputs frames;
    frames.screen = TextureView{texture.id(), texture.size()};
    EXPECT_EQ(direct.pixel(scene.tree, frames, {160, 90}), QColor(0, 255, 0));
}

// The preview uploads the scene's images on the worker that makes its renderer; by the first
// draw the scene may have changed them, and the draw shows what the material holds then.
TEST(RenderPipelineTest, PreparedImagesGiveWayToTheMaterialsImagesAtTheDraw) {
    DirectRenderer direct;
    ASSERT_TRUE(direct.isValid());
    TestScene scene({.backgroundColor = Qt::white, .shadowSize = 0});
    const auto showImage = [&](QColor color) {
        auto material = std::make_shared<Material>(*scene.background->material);
        material->source = TextureSource::Image;
        material->image = solidFrame(color, {8, 8});
        scene.background->material = std::move(material);
    };
    const auto corner = [&] { return direct.pixel(scene.tree, {}, {2, 2}); };

    showImage(Qt::red);
    const std::vector<SceneRenderer::PlaneImage> prepared = SceneRenderer::imagesOf(scene.tree);
    ASSERT_EQ(prepared.size(), 1u);
    direct.renderer().prepareImages(prepared);
    EXPECT_EQ(corner(), QColor(Qt::red));

    direct.renderer().prepareImages(prepared);
    scene.background->material->image = solidFrame(Qt::blue, {8, 8});
    EXPECT_EQ(corner(), QColor(Qt::blue)) << "the image changed after it was prepared";

    direct.renderer().prepareImages(SceneRenderer::imagesOf(scene.tree));
    showImage(Qt::green);
    EXPECT_EQ(corner(), QColor(Qt::green)) << "the material was replaced after its image was prepared";
}

// An image drawn larger than it is goes up without mipmaps; drawn smaller later, it has them
// then: one-pixel stripes shrunk five and a half times come out an even grey, as only mipmaps
// average them (filtering from the full picture picks stripes at shifting phases).
TEST(RenderPipelineTest, AnImageGetsItsMipmapsOnceItIsDrawnSmaller) {
    DirectRenderer direct;
    ASSERT_TRUE(direct.isValid());
    QImage stripes(160, 90, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    TestScene scene({.background = stripes, .card = false});
    const auto rowSpread = [&] {
        int darkest = 255;
        int lightest = 0;
        for (int x = 155; x < 166; ++x) {
            const int red = direct.pixel(scene.tree, {}, {x, 90}).red();
            darkest = std::min(darkest, red);
            lightest = std::max(lightest, red);
        }
        return lightest - darkest;
    };
    EXPECT_GT(rowSpread(), 50) << "twice its size, the stripes show";
    const PlaneGeometry full = *scene.background->geometry;
    scene.background->geometry = PlaneGeometry{full.width / 11, full.height / 11};
    EXPECT_LE(rowSpread(), 4) << "5.5 times smaller, an even grey";
}

// A background under the kept picture of the still planes is not drawn, and its texture is let
// go of; once the planes move it is drawn again, as a renderer drawing afresh draws it.
TEST(RenderPipelineTest, AnImageLetGoOfUnderTheKeptPlanesShowsAgainWhenTheyMove) {
    Expected<std::unique_ptr<OffscreenRenderer>> made = OffscreenRenderer::create(QSizeF(smallFrame), 1);
    ASSERT_TRUE(made) << made.error().message.toStdString();
    OffscreenRenderer& renderer = **made;
    QImage wallpaper(smallFrame, QImage::Format_RGB32);
    for (int y = 0; y < wallpaper.height(); ++y)
        for (int x = 0; x < wallpaper.width(); ++x)
            wallpaper.setPixel(x, y, qRgb(x * 255 / wallpaper.width(), 80, y * 255 / wallpaper.height()));
    TestScene scene({.background = wallpaper});
    QImage shown;
    const auto draw = [&](const QImage& screen) {
        ASSERT_TRUE(renderer.renderFrame(scene.tree, framesOf(screen)));
        ASSERT_TRUE(renderer.takeFrame([&](const PixelView& frame) { shown = copyOf(frame); }));
    };
    for (int i = 0; i < 20; ++i)
        draw(solidFrame(i % 2 ? Qt::red : Qt::blue));
    scene.background->position += QVector3D(0.02f, 0.01f, 0);
    draw(makeScreenFrame());
    const QImage afresh = offscreenRenderer(smallFrame).renderImage(scene.tree, framesOf(makeScreenFrame()));
    EXPECT_EQ(shown, afresh);
}

TEST(RenderPipelineTest, FrameSizeDropsFractionsAndRefusesImpossibleSizes) {
    Expected<std::unique_ptr<OffscreenRenderer>> fractional = OffscreenRenderer::create(QSizeF(320.7, 180.2));
    ASSERT_TRUE(fractional);
    EXPECT_EQ((*fractional)->frameSize(), QSize(320, 180));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (QSizeF bad : {QSizeF(0, 180), QSizeF(320, 0), QSizeF(nan, 180), QSizeF(infinity, 180), QSizeF(-5, 10)}) {
        Expected<std::unique_ptr<OffscreenRenderer>> refused = OffscreenRenderer::create(bad);
        EXPECT_FALSE(refused) << bad.width() << " × " << bad.height();
    }
}

TEST(RenderPipelineTest, EachFrameStartsFromTheClearColour) {
    OffscreenRenderer& renderer = offscreenRenderer(smallFrame);
    TestScene scene({.backgroundColor = Qt::white});
    renderer.renderImage(scene.tree, {});
    const QImage empty = renderer.renderImage(NodeTree(), {}, QVector4D(0.1f, 0.1f, 0.1f, 1));
    // Linear 0.1 is stored sRGB-encoded.
    EXPECT_NEAR(linearFromByte(empty.pixelColor(10, 10).red()), 0.1, 0.003);
    EXPECT_EQ(renderer.renderImage(NodeTree(), {}).pixelColor(10, 10), QColor(0, 0, 0, 0));
}

// The still planes at the back (background, card shadow) are kept from frame to frame while
// they stay the same; a renderer that has kept them draws exactly what a renderer drawing
// everything draws, and any change to them is drawn.
TEST(RenderPipelineTest, StillLayersAreReusedOnlyWhileTheyStayTheSame) {
    Expected<std::unique_ptr<OffscreenRenderer>> keeping = OffscreenRenderer::create(QSizeF(smallFrame));
    Expected<std::unique_ptr<OffscreenRenderer>> fresh = OffscreenRenderer::create(QSizeF(smallFrame));
    ASSERT_TRUE(keeping && fresh);
    QImage wallpaper(64, 36, QImage::Format_ARGB32);
    wallpaper.fill(QColor("#8EA7E9"));
    const QImage otherWallpaper = solidFrame(QColor("#E98E8E"));
    const auto same = [](TestScene&) {};
    const auto seeThrough = [](TestScene& s) { s.background->opacity = 0.5f; };
    const struct {
        const char* name;
        std::function<void(TestScene&)> prepare;
        std::function<void(TestScene&)> change;
        QVector4D clearColor;
    } changes[] = {
        {"nothing", same, same, {}},
        {"the background's picture", same, [&](TestScene& s) { s.background->material->image = otherWallpaper; }, {}},
        {"the background's tint", same, [](TestScene& s) { s.background->material->color = QColor(200, 255, 255); }, {}},
        {"the shadow's offset", same, [](TestScene& s) { s.cardShadow->material->uniforms["videoOffsetU"] = 0.05f; }, {}},
        {"the shadow's strength", same, [](TestScene& s) { s.cardShadow->material->uniforms["shadowOpacity"] = 0.9f; }, {}},
        {"the card's place", same, [](TestScene& s) { s.card->position.setX(0.1f); }, {}},
        {"the card's opacity", same, [](TestScene& s) { s.card->opacity = 0.5f; }, {}},
        {"the background's opacity", same, seeThrough, {}},
        {"the clear colour", seeThrough, same, {0.5f, 0, 0, 1}},
    };
    const QImage screens[] = {solidFrame(Qt::red), solidFrame(Qt::blue), solidFrame(Qt::green)};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        TestScene scene({.background = wallpaper});
        scene.addCamera({.shape = "circle", .position = "bottomRight"});
        c.prepare(scene);
        QImage before;
        for (int i = 0; i < 3; ++i)
            before = (*keeping)->renderImage(scene.tree, framesOf(screens[i]));
        EXPECT_EQ(largestDifference(before, (*fresh)->renderImage(scene.tree, framesOf(screens[2]))), 0);
        c.change(scene);
        const QImage after = (*keeping)->renderImage(scene.tree, framesOf(screens[2]), c.clearColor);
        EXPECT_EQ(largestDifference(after, (*fresh)->renderImage(scene.tree, framesOf(screens[2]), c.clearColor)), 0);
        if (std::string_view(c.name) != "nothing") {
            EXPECT_GT(largestDifference(after, before), 0);
        }
    }
}

// Where a frame's plane covers with full alpha it is drawn without its mask and blending, and
// the kept still planes are copied back only where no plane covers them: at both pixel
// scales, the same bytes as every plane drawn whole with its mask and blending.
TEST(RenderPipelineTest, CoveredPartsDrawTheSameBytesAsBlendedPlanes) {
    const QImage screen = makeScreenFrame({160, 90});
    const QImage camera = makeCameraFrame({32, 24});
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QSize size = smallFrame * scale;
        Expected<std::unique_ptr<OffscreenRenderer>> made = OffscreenRenderer::create(QSizeF(size));
        ASSERT_TRUE(made) << made.error().message.toStdString();
        OffscreenRenderer& renderer = **made;
        TestScene scene({.backgroundColor = QColor("#1E293B"), .cornerRadius = 40});
        scene.addCamera({.shape = "circle", .position = "bottomRight"});
        // Two equal frames keep the still planes, which the next one copies back into a target
        // another picture has filled meanwhile.
        for (int i = 0; i < 2; ++i)
            renderer.renderImage(scene.tree, framesOf(screen, camera));
        renderer.renderImage(NodeTree(), {}, QVector4D(1, 0, 1, 1));
        const QImage covered = renderer.renderImage(scene.tree, framesOf(screen, camera));

        // The same pictures as images, which are never taken to cover what lies below.
        for (const NodeTree::DrawItem& item : scene.tree.drawList()) {
            Material& material = *item.node->material;
            if (material.source != TextureSource::ScreenFrame && material.source != TextureSource::CameraFrame)
                continue;
            const QImage& picture = material.source == TextureSource::ScreenFrame ? screen : camera;
            material.image = picture.convertToFormat(QImage::Format_ARGB32);
            material.source = TextureSource::Image;
            material.color = Qt::white;
        }
        const QImage blended = renderer.renderImage(scene.tree, {});
        EXPECT_EQ(largestDifference(covered, blended), 0);
    }
}

// A video's picture as a decoder hands it over: an id that changes with it and the history
// of where it changed.
struct ChangingPicture {
    explicit ChangingPicture(QImage first) : picture(std::move(first)) {}

    QImage picture;
    quint64 id = 1;
    FrameChangeHistory history;

    // `recorded` false: a change the history misses, as after a seek.
    void paint(const QRect& rect, const QColor& color, bool recorded = true) {
        const QImage before = picture.copy();
        QPainter(&picture).fillRect(rect, color);
        ++id;
        if (recorded)
            history.record(id, FrameChange::between(before.constBits(), before.bytesPerLine(), picture.constBits(),
                                                    picture.bytesPerLine(), picture.size()));
    }
    PixelView view() const {
        PixelView view{picture.constBits(), picture.bytesPerLine(), picture.size(), id};
        view.changes = &history;
        return view;
    }
};

// Frames in flight go to two targets in turn, each showing the picture of two frames before,
// and each is drawn and read back only where it differs from that: at both pixel scales, every
// frame has the bytes of the whole picture drawn afresh, whatever changed (the frames, the
// cursor, the zoom) and whatever a snapshot drew in between.
TEST(RenderPipelineTest, FramesDrawnOnlyWhereTheyChangedHaveTheWholePicturesBytes) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QSize size = smallFrame * scale;
        Expected<std::unique_ptr<OffscreenRenderer>> made = OffscreenRenderer::create(QSizeF(size), 2);
        ASSERT_TRUE(made) << made.error().message.toStdString();
        OffscreenRenderer& renderer = **made;
        OffscreenRenderer& whole = offscreenRenderer(size);
        TestScene scene = composition();
        const SceneNodePtr cursor = scene.addCursor({.image = solidFrame(Qt::black, {12, 18}), .position = {0.2, 0.1}});
        ChangingPicture screen{makeScreenFrame()};
        ChangingPicture camera{makeCameraFrame({64, 48})};
        bool cameraShown = true;
        bool snapshotFirst = false;

        const std::vector<std::pair<const char*, std::function<void()>>> steps = {
            {"first", [] {}},
            {"a screen change", [&] { screen.paint({40, 30, 20, 10}, Qt::red); }},
            {"a camera change", [&] { camera.paint({0, 0, 10, 10}, Qt::blue); }},
            {"both, at the edges", [&] {
                 screen.paint({639, 0, 1, 360}, Qt::green);
                 camera.paint({60, 44, 4, 4}, Qt::yellow);
             }},
            {"nothing", [] {}},
            {"the cursor moves", [&] { cursor->position += QVector3D(0.3f, -0.2f, 0); }},
            {"a change in two bands", [&] { screen.paint({300, 60, 8, 10}, Qt::magenta); }},
            {"the card zooms", [&] { scene.card->scale *= 1.4f; }},
            {"a change while zoomed", [&] { screen.paint({100, 200, 30, 30}, Qt::cyan); }},
            {"a change the history misses", [&] { screen.paint({500, 300, 30, 30}, Qt::darkRed, false); }},
            {"a change after it", [&] { screen.paint({200, 100, 5, 5}, Qt::darkBlue); }},
            {"the camera goes", [&] { cameraShown = false; }},
            {"the camera comes back", [&] { cameraShown = true; }},
            // A snapshot draws into the first target between frames of the ring.
            {"a snapshot before", [&] {
                 screen.paint({10, 300, 40, 40}, Qt::gray);
                 snapshotFirst = true;
             }},
            {"another snapshot before", [&] { screen.paint({600, 10, 20, 20}, Qt::white); }},
            {"the last", [&] {
                 snapshotFirst = false;
                 screen.paint({0, 0, 640, 20}, Qt::darkGreen);
             }},
        };
        std::vector<QImage> expected;
        std::vector<QImage> received;
        const auto take = [&] {
            ASSERT_TRUE(renderer.takeFrame([&](const PixelView& frame) { received.push_back(copyOf(frame)); }));
        };
        for (const auto& [name, change] : steps) {
            change();
            FrameInputs frames{screen.view(), cameraShown ? FrameImage(camera.view()) : FrameImage()};
            // Frames without an id are drawn whole.
            FrameInputs afresh = frames;
            std::get<PixelView>(afresh.screen).frameId = 0;
            if (cameraShown)
                std::get<PixelView>(afresh.camera).frameId = 0;
            expected.push_back(whole.renderImage(scene.tree, afresh));
            if (renderer.isFull())
                take();
            if (snapshotFirst) {
                EXPECT_EQ(largestDifference(renderer.renderImage(scene.tree, frames), expected.back()), 0) << name;
            }
            ASSERT_TRUE(renderer.renderFrame(scene.tree, frames));
        }
        while (renderer.pendingFrames() > 0)
            take();
        ASSERT_EQ(received.size(), steps.size());
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(largestDifference(received[i], expected[i]), 0) << steps[i].first;
    }
}

// The history is what decides: where it says a frame did not change, the target keeps what it
// showed.
TEST(RenderPipelineTest, AFrameIsDrawnOnlyWhereItsHistorySaysItChanged) {
    Expected<std::unique_ptr<OffscreenRenderer>> made = OffscreenRenderer::create(QSizeF(smallFrame));
    ASSERT_TRUE(made) << made.error().message.toStdString();
    TestScene scene({.backgroundColor = Qt::white, .scale = 1, .cornerRadius = 0, .shadowSize = 0});
    ChangingPicture screen{solidFrame(Qt::white, {640, 360})};
    const auto shown = [&] { return (*made)->renderImage(scene.tree, {screen.view(), {}}); };
    shown();
    screen.paint({0, 0, 320, 180}, Qt::red);
    QPainter(&screen.picture).fillRect(QRect(320, 180, 320, 180), Qt::blue);  // not in the history
    const QImage partly = shown();
    EXPECT_EQ(partly.pixelColor(80, 45), QColor(Qt::red));
    EXPECT_EQ(partly.pixelColor(240, 135), QColor(Qt::white));
    screen.paint({0, 0, 1, 1}, Qt::red, false);  // a change it cannot tell: drawn whole
    EXPECT_EQ(shown().pixelColor(240, 135), QColor(Qt::blue));
}

// An export draws a frame again only when its picture key differs from the frame before's: the
// key follows every input of the picture, and is not given where a frame has no identity.
TEST(RenderPipelineTest, ThePictureKeyChangesWithEveryInputOfThePicture) {
    OffscreenRenderer& renderer = offscreenRenderer(smallFrame);
    const QImage screen = solidFrame(Qt::red);
    const QImage camera = makeCameraFrame();
    const auto inputs = [&](quint64 screenId, quint64 cameraId) {
        return FrameInputs{PixelView{screen.constBits(), screen.bytesPerLine(), screen.size(), screenId},
                           PixelView{camera.constBits(), camera.bytesPerLine(), camera.size(), cameraId}};
    };
    const auto same = [](TestScene&) {};
    const struct {
        const char* name;
        std::function<void(TestScene&)> change;
        FrameInputs frames;
        QVector4D clearColor;
        bool equal;
    } cases[] = {
        {"nothing", same, inputs(1, 1), {}, true},
        {"the screen frame", same, inputs(2, 1), {}, false},
        {"the camera frame", same, inputs(1, 2), {}, false},
        {"no camera frame", same, {inputs(1, 1).screen, {}}, {}, false},
        {"the card's place", [](TestScene& s) { s.card->position.setX(0.1f); }, inputs(1, 1), {}, false},
        {"the card's opacity", [](TestScene& s) { s.card->opacity = 0.5f; }, inputs(1, 1), {}, false},
        {"the card's corners", [](TestScene& s) { s.card->material->mask.cornerRadius += 1; }, inputs(1, 1), {}, false},
        {"the shadow's offset", [](TestScene& s) { s.cardShadow->material->uniforms["videoOffsetU"] = 0.05f; },
         inputs(1, 1), {}, false},
        {"the background's picture", [](TestScene& s) { s.background->material->image = solidFrame(Qt::blue); },
         inputs(1, 1), {}, false},
        {"the background's hiding", [](TestScene& s) { s.background->hidden = true; }, inputs(1, 1), {}, false},
        {"the clear colour", same, inputs(1, 1), {0.5f, 0, 0, 1}, false},
    };
    const auto makeScene = [] {
        TestScene scene({.background = solidFrame(QColor("#8EA7E9"))});
        scene.addCamera({.shape = "circle", .position = "bottomRight"});
        return scene;
    };
    TestScene reference = makeScene();
    const std::optional<OffscreenRenderer::PictureKey> before = renderer.pictureKey(reference.tree, inputs(1, 1));
    ASSERT_TRUE(before);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestScene scene = makeScene();
        c.change(scene);
        const std::optional<OffscreenRenderer::PictureKey> after = renderer.pictureKey(scene.tree, c.frames, c.clearColor);
        ASSERT_TRUE(after);
        EXPECT_EQ(*after == *before, c.equal);
    }
    EXPECT_FALSE(renderer.pictureKey(reference.tree, inputs(0, 1))) << "a frame without id";
    EXPECT_FALSE(renderer.pictureKey(reference.tree, {TextureView{1, QSize(4, 4)}, {}})) << "a frame on the GPU";
}

TEST(RenderPipelineTest, RendersFromAnyThreadOneAtATime) {
    OffscreenRenderer& renderer = offscreenRenderer(smallFrame);
    TestScene scene = composition();
    const QImage onMain = renderer.renderImage(scene.tree, {});
    QImage onQueue;
    SerialQueue queue("render test");
    queue.sync([&] {
        ASSERT_TRUE(renderer.renderFrame(scene.tree, {}));
        ASSERT_TRUE(renderer.takeFrame([&](const PixelView& frame) { onQueue = copyOf(frame); }));
    });
    EXPECT_EQ(largestDifference(onQueue, onMain), 0);
}

} // namespace
} // namespace qv::test

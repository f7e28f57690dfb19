// Offscreen rendering with read-back, as export uses it: 600 frames of a 1920 × 1080 scene
// (wallpaper, card with a new screen frame every frame, card shadow, camera overlay with its
// shadow, cursor, watermark), each frame read back to CPU memory and copied out as an encoder
// would.
//
// Baseline, measured in the same run: the same frames read back synchronously (glReadPixels
// into client memory right after drawing, which stalls until the GPU is done).
// Target: the asynchronous path (a ring of pixel buffer objects) at least as fast as the
// baseline, with the time spent waiting on read-back a small share of the frame time; on a
// real GPU the wait should all but vanish. The export's own path, converting to YUV 4:2:0 on
// the GPU and reading back 1.5 bytes a pixel, is timed too (yuv_render_fps), and so is the
// same conversion on the CPU, which a software rasteriser's export uses (cpu_yuv_ms). Prints
// `render_fps: N` (asynchronous path) last.

#include "library/dynamic_background_renderer.h"
#include "platform/media/rgb_to_yuv420.h"
#include "render/offscreen_renderer.h"
#include "render/scene_test_trees.h"

#include <QCoreApplication>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace qv;

namespace {

constexpr int frameCount = 600;
const QSize frameSize(1920, 1080);

// The scene's own kind of tree (see the render tests), with a wallpaper, a camera and a
// watermark; the card zooms and pans slowly and the cursor moves.
struct BenchScene {
    test::TestScene scene;
    SceneNodePtr cursor;

    void advance(int i) {
        const float t = float(i) / 60.0f;
        const float zoom = 1.0f + 0.5f * (0.5f - 0.5f * std::cos(t));
        scene.card->scale = QVector3D(0.8f, 0.8f, 0.8f) * zoom;
        scene.card->position = QVector3D(0.2f * std::sin(t * 0.7f), 0.1f * std::sin(t), 1);
        cursor->position = QVector3D(0.6f * std::sin(t * 1.3f), 0.3f * std::cos(t * 1.1f), 0.2f);
        cursor->rotation = QQuaternion::fromAxisAndAngle(0, 0, 1, 20 * std::sin(t * 3));
    }
};

BenchScene makeScene() {
    test::CardLook look;
    look.background = DynamicBackgroundRenderer{QSizeF(frameSize)}.updateBackground();
    BenchScene bench{test::TestScene(look), nullptr};
    bench.scene.addCamera({});

    QImage cursorImage(32, 32, QImage::Format_ARGB32);
    cursorImage.fill(Qt::transparent);
    QPainter(&cursorImage).fillRect(QRect(4, 2, 12, 24), Qt::black);
    bench.cursor = bench.scene.addCursor({.image = cursorImage, .hotSpot = QPointF(4, 2)});

    QImage logo(200, 60, QImage::Format_ARGB32);
    logo.fill(QColor(20, 20, 20, 200));
    bench.scene.addWatermark({.image = logo});
    return bench;
}

// Two screen pictures that alternate, so every frame uploads a new screen frame.
std::vector<QImage> makeScreens() {
    std::vector<QImage> screens;
    for (QColor tint : {QColor("#E8EAED"), QColor("#DDE3EA")}) {
        QImage image(frameSize, QImage::Format_RGB32);
        image.fill(tint);
        QPainter painter(&image);
        for (int line = 0; line < 40; ++line)
            painter.fillRect(QRect(100, 80 + line * 24, 600 + (line * 97) % 900, 10), QColor("#4A5568"));
        screens.push_back(image);
    }
    return screens;
}

FrameInputs inputs(const std::vector<QImage>& screens, const QImage& camera, int i) {
    const QImage& screen = screens[size_t(i) % screens.size()];
    FrameInputs frames;
    frames.screen = PixelView{screen.constBits(), screen.bytesPerLine(), screen.size(), quint64(i + 1)};
    frames.camera = PixelView{camera.constBits(), camera.bytesPerLine(), camera.size(), quint64(i + 1)};
    return frames;
}

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Expected<std::unique_ptr<OffscreenRenderer>> made = OffscreenRenderer::create(QSizeF(frameSize), 3);
    if (!made) {
        std::fprintf(stderr, "render_bench: %s\n", qPrintable(made.error().message));
        return 1;
    }
    OffscreenRenderer& renderer = **made;
    BenchScene scene = makeScene();
    const std::vector<QImage> screens = makeScreens();
    QImage camera(640, 480, QImage::Format_RGB32);
    camera.fill(QColor("#F97316"));
    std::vector<uchar> encoderInput(size_t(frameSize.width()) * frameSize.height() * 4);
    const auto consume = [&](const PixelView& frame) {
        forEachBand(frame, 0, frame.size.height(), [&](const uchar* data, qsizetype stride, int top, int count) {
            for (int y = 0; y < count; ++y)
                std::memcpy(encoderInput.data() + size_t(top + y) * frame.size.width() * 4, data + y * stride,
                            size_t(frame.size.width()) * 4);
            return true;
        });
    };

    // Warm-up: shader compilation, first uploads.
    for (int i = 0; i < 10; ++i)
        renderer.renderImage(scene.scene.tree, inputs(screens, camera, i));

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frameCount; ++i) {
        scene.advance(i);
        const QImage frame = renderer.renderImage(scene.scene.tree, inputs(screens, camera, i));
        consume(PixelView{frame.constBits(), frame.bytesPerLine(), frame.size(), 0});
    }
    const double syncSeconds = seconds(start);

    start = std::chrono::steady_clock::now();
    const double waitedBefore = renderer.secondsWaitingForReadback();
    for (int i = 0; i < frameCount; ++i) {
        scene.advance(i);
        if (renderer.isFull())
            renderer.takeFrame(consume);
        if (!renderer.renderFrame(scene.scene.tree, inputs(screens, camera, i))) {
            std::fprintf(stderr, "render_bench: frame %d was refused\n", i);
            return 1;
        }
    }
    while (renderer.pendingFrames() > 0)
        renderer.takeFrame(consume);
    const double asyncSeconds = seconds(start);
    const double waited = renderer.secondsWaitingForReadback() - waitedBefore;

    // The export's path: the same frames converted to YUV 4:2:0 before the read-back.
    Expected<std::unique_ptr<OffscreenRenderer>> yuvMade =
        OffscreenRenderer::create(QSizeF(frameSize), 3, OffscreenRenderer::ReadbackFormat::yuv420);
    if (!yuvMade) {
        std::fprintf(stderr, "render_bench: %s\n", qPrintable(yuvMade.error().message));
        return 1;
    }
    OffscreenRenderer& yuvRenderer = **yuvMade;
    const auto consumeYuv = [&](const YuvFrameView& frame) {
        const QSize chroma((frame.size.width() + 1) / 2, (frame.size.height() + 1) / 2);
        uchar* out = encoderInput.data();
        for (size_t plane = 0; plane < 3; ++plane) {
            const QSize size = plane == 0 ? frame.size : chroma;
            for (int y = 0; y < size.height(); ++y, out += size.width())
                std::memcpy(out, frame.planes[plane] + y * frame.strides[plane], size_t(size.width()));
        }
    };
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < frameCount; ++i) {
        scene.advance(i);
        if (yuvRenderer.isFull())
            yuvRenderer.takeYuvFrame(consumeYuv);
        if (!yuvRenderer.renderFrame(scene.scene.tree, inputs(screens, camera, i))) {
            std::fprintf(stderr, "render_bench: YUV frame %d was refused\n", i);
            return 1;
        }
    }
    while (yuvRenderer.pendingFrames() > 0)
        yuvRenderer.takeYuvFrame(consumeYuv);
    const double yuvSeconds = seconds(start);

    // The CPU conversion of one rendered frame, as a software rasteriser's export lane does it.
    const QImage rendered = renderer.renderImage(scene.scene.tree, inputs(screens, camera, 0));
    const QSize chroma((frameSize.width() + 1) / 2, (frameSize.height() + 1) / 2);
    uchar* out = encoderInput.data();
    const qsizetype lumaBytes = qsizetype(frameSize.width()) * frameSize.height();
    const qsizetype chromaBytes = qsizetype(chroma.width()) * chroma.height();
    const Yuv420Planes target{{out, out + lumaBytes, out + lumaBytes + chromaBytes},
                              {frameSize.width(), chroma.width(), chroma.width()}};
    constexpr int conversions = 100;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < conversions; ++i)
        convertRgbToYuv420(rendered.constBits(), int(rendered.bytesPerLine()), VideoPixelFormat::bgra, frameSize.width(),
                           frameSize.height(), target);
    const double cpuYuvSeconds = seconds(start);

    std::printf("device: %s\n", qPrintable(renderer.deviceName()));
    std::printf("frames: %d at %dx%d\n", frameCount, frameSize.width(), frameSize.height());
    std::printf("sync_readback_fps: %.1f\n", frameCount / syncSeconds);
    std::printf("async_readback_fps: %.1f\n", frameCount / asyncSeconds);
    std::printf("readback_wait_ms_per_frame: %.2f (%.0f%% of the frame time)\n", waited * 1000 / frameCount,
                100 * waited / asyncSeconds);
    std::printf("async_vs_sync: %.2f\n", syncSeconds / asyncSeconds);
    std::printf("yuv_render_fps: %.1f (%.2f of the BGRA read-back's time)\n", frameCount / yuvSeconds,
                yuvSeconds / asyncSeconds);
    std::printf("cpu_yuv_ms: %.2f per frame on one thread\n", cpuYuvSeconds * 1000 / conversions);
    std::printf("render_fps: %.1f\n", frameCount / asyncSeconds);
    return 0;
}

// The conversions to YUV 4:2:0, the GPU pass and its CPU twin, against libswscale
// converting the same rendered BGRA frame the way the encoder used to (BT.709, limited
// range) and against each other: solid colours, a gradient, odd sizes, and the read-back's
// bookkeeping.

#include "platform/media/rgb_to_yuv420.h"
#include "render/offscreen_renderer.h"
#include "render/scene_test_trees.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <memory>
#include <vector>

namespace qv::test {
namespace {

struct Planes {
    QSize size;
    std::array<std::vector<uint8_t>, 3> data;  // Y, Cb, Cr, rows packed

    QSize planeSize(size_t plane) const {
        return plane == 0 ? size : QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
    }
};

// libswscale reads whole 2 × 2 blocks, past the picture's edge at odd sizes: it is given the
// picture with its last column and row repeated to even sides, as the GPU pass clamps.
Planes swscaleReference(const QImage& picture) {
    const QSize even((picture.width() + 1) & ~1, (picture.height() + 1) & ~1);
    QImage bgra(even, QImage::Format_ARGB32);
    for (int y = 0; y < even.height(); ++y)
        for (int x = 0; x < even.width(); ++x)
            bgra.setPixel(x, y, picture.pixel(std::min(x, picture.width() - 1), std::min(y, picture.height() - 1)));
    Planes padded{even, {}};
    SwsContext* context = sws_getContext(even.width(), even.height(), AV_PIX_FMT_BGRA, even.width(), even.height(),
                                         AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    EXPECT_NE(context, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(context, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    uint8_t* planes[4] = {};
    int strides[4] = {};
    for (size_t i = 0; i < 3; ++i) {
        const QSize size = padded.planeSize(i);
        padded.data[i].resize(size_t(size.width()) * size_t(size.height()));
        planes[i] = padded.data[i].data();
        strides[i] = size.width();
    }
    const uint8_t* source[4] = {bgra.constBits(), nullptr, nullptr, nullptr};
    const int sourceStride[4] = {int(bgra.bytesPerLine()), 0, 0, 0};
    sws_scale(context, source, sourceStride, 0, even.height(), planes, strides);
    sws_freeContext(context);

    // The picture's own part of each plane (the chroma planes are of the same size).
    Planes result{picture.size(), {}};
    for (size_t i = 0; i < 3; ++i) {
        const QSize size = result.planeSize(i);
        const int stride = padded.planeSize(i).width();
        for (int y = 0; y < size.height(); ++y)
            result.data[i].insert(result.data[i].end(), padded.data[i].begin() + y * stride,
                                  padded.data[i].begin() + y * stride + size.width());
    }
    return result;
}

// The BGRA picture the tree renders to and the GPU conversion of the same frame.
std::pair<QImage, Planes> renderBoth(const NodeTree& tree, QSize size) {
    auto made = OffscreenRenderer::create(QSizeF(size), 2, OffscreenRenderer::ReadbackFormat::yuv420);
    if (!made) {
        ADD_FAILURE() << made.error().message.toStdString();
        return {};
    }
    OffscreenRenderer& renderer = **made;
    const QImage bgra = renderer.renderImage(tree, {});
    EXPECT_TRUE(renderer.renderFrame(tree, {}));
    Planes planes{size, {}};
    const bool taken = renderer.takeYuvFrame([&](const YuvFrameView& frame) {
        EXPECT_EQ(frame.size, size);
        for (size_t i = 0; i < 3; ++i) {
            const QSize plane = planes.planeSize(i);
            EXPECT_GE(frame.strides[i], plane.width());
            for (int y = 0; y < plane.height(); ++y)
                planes.data[i].insert(planes.data[i].end(), frame.planes[i] + y * frame.strides[i],
                                      frame.planes[i] + y * frame.strides[i] + plane.width());
        }
    });
    EXPECT_TRUE(taken);
    return {bgra, planes};
}

// Largest difference per plane, with where it is.
void expectClose(const Planes& gpu, const Planes& reference, int tolerance, const std::string& what) {
    static const char* const names[] = {"Y", "Cb", "Cr"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(gpu.data[i].size(), reference.data[i].size()) << what << " plane " << names[i];
        const QSize size = gpu.planeSize(i);
        int worst = 0;
        QPoint at;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const size_t index = size_t(y) * size_t(size.width()) + size_t(x);
                const int difference = std::abs(int(gpu.data[i][index]) - int(reference.data[i][index]));
                if (difference > worst) {
                    worst = difference;
                    at = {x, y};
                }
            }
        const size_t atIndex = size_t(at.y()) * size_t(size.width()) + size_t(at.x());
        EXPECT_LE(worst, tolerance) << what << ": plane " << names[i] << " differs by " << worst << " at (" << at.x()
                                    << ", " << at.y() << "): " << int(gpu.data[i][atIndex]) << " against "
                                    << int(reference.data[i][atIndex]) << " (first " << int(gpu.data[i][0]) << " against "
                                    << int(reference.data[i][0]) << ")";
    }
}

Planes cpuConversion(const QImage& bgra) {
    Planes result{bgra.size(), {}};
    Yuv420Planes target;
    for (size_t i = 0; i < 3; ++i) {
        const QSize size = result.planeSize(i);
        result.data[i].resize(size_t(size.width()) * size_t(size.height()));
        target.planes[i] = result.data[i].data();
        target.strides[i] = size.width();
    }
    convertRgbToYuv420(bgra.constBits(), int(bgra.bytesPerLine()), VideoPixelFormat::bgra, bgra.width(), bgra.height(), target);
    return result;
}

// The GPU and the CPU conversion each within two levels of libswscale, and within one of
// each other.
void expectConversionsAgree(const QImage& bgra, const Planes& gpu, const std::string& what) {
    const Planes reference = swscaleReference(bgra);
    const Planes cpu = cpuConversion(bgra);
    expectClose(gpu, reference, 2, what + " (GPU)");
    expectClose(cpu, reference, 2, what + " (CPU)");
    expectClose(cpu, gpu, 1, what + " (CPU against GPU)");
}

// Gentle slopes (a few levels a pixel): the converters site chroma alike within rounding.
QImage gradient(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(40 + 2 * x, 60 + 3 * y, 200 - x - y));
    return image;
}

const QSize sizes[] = {{64, 36}, {63, 35}, {17, 9}, {5, 3}, {1, 1}};

TEST(YuvConversionTest, SolidColoursMatchSwscale) {
    const QColor colours[] = {Qt::black, Qt::white, Qt::red, Qt::green, Qt::blue, QColor("#808080"),
                              QColor("#8EA7E9"), QColor("#F97316"), QColor("#1A1A1A")};
    for (const QSize size : sizes)
        for (const QColor& colour : colours) {
            TestScene scene({.aspect = double(size.width()) / size.height(), .backgroundColor = colour, .card = false, .shadowOpacity = 0});
            const auto [bgra, gpu] = renderBoth(scene.tree, size);
            ASSERT_FALSE(bgra.isNull());
            const std::string what = colour.name().toStdString() + " at " + std::to_string(size.width()) + "x" +
                                     std::to_string(size.height());
            expectConversionsAgree(bgra, gpu, what);
        }
}

TEST(YuvConversionTest, GradientMatchesSwscale) {
    for (const QSize size : sizes) {
        TestScene scene({.aspect = double(size.width()) / size.height(), .background = gradient(size), .card = false, .shadowOpacity = 0});
        const auto [bgra, gpu] = renderBoth(scene.tree, size);
        ASSERT_FALSE(bgra.isNull());
        expectConversionsAgree(bgra, gpu, "gradient at " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
}

// The export's frames in order, each read once, through the YUV read-back; a BGRA take does not
// consume them.
TEST(YuvConversionTest, FramesComeBackInOrderThroughTheYuvReadBack) {
    const QSize size(32, 18);
    auto made = OffscreenRenderer::create(QSizeF(size), 2, OffscreenRenderer::ReadbackFormat::yuv420);
    ASSERT_TRUE(made);
    OffscreenRenderer& renderer = **made;
    EXPECT_EQ(renderer.readbackFormat(), OffscreenRenderer::ReadbackFormat::yuv420);
    // The export's choice: the GPU converts unless it is a software rasteriser.
    auto chosen = OffscreenRenderer::create(QSizeF(size), 1, OffscreenRenderer::ReadbackFormat::yuv420OnHardware);
    ASSERT_TRUE(chosen);
    EXPECT_EQ((*chosen)->readbackFormat(), (*chosen)->isSoftwareRasterizer() ? OffscreenRenderer::ReadbackFormat::bgra
                                                                             : OffscreenRenderer::ReadbackFormat::yuv420);
    const QColor colours[] = {Qt::black, Qt::white};
    for (const QColor& colour : colours) {
        TestScene scene({.aspect = 16.0 / 9.0, .backgroundColor = colour, .card = false, .shadowOpacity = 0});
        ASSERT_TRUE(renderer.renderFrame(scene.tree, {}));
    }
    EXPECT_TRUE(renderer.isFull());
    EXPECT_FALSE(renderer.takeFrame([](const PixelView&) {}));
    EXPECT_EQ(renderer.pendingFrames(), 2);
    std::vector<int> lumas;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(renderer.takeYuvFrame([&](const YuvFrameView& frame) { lumas.push_back(frame.planes[0][0]); }));
    EXPECT_EQ(lumas, (std::vector<int>{16, 235}));
    EXPECT_FALSE(renderer.takeYuvFrame([](const YuvFrameView&) {}));
}

} // namespace
} // namespace qv::test

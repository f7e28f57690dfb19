#include "platform/media/rgb_to_yuv420.h"

#include "platform/media/media_file_writer.h"
#include "platform/media/video_frame_reader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace qv {
namespace {

// BT.709, limited range, from 0..255 components.
std::array<double, 3> referenceYuv(double r, double g, double b) {
    const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    const double luma = kr * r + kg * g + kb * b;
    return {16 + 219 * luma / 255, 128 + 224 * (b - luma) / (2 * (1 - kb)) / 255,
            128 + 224 * (r - luma) / (2 * (1 - kr)) / 255};
}

struct Picture {
    std::vector<uint8_t> y, u, v;
    int width = 0, height = 0;
};

// Converts a packed picture whose rows start `offset` bytes into the buffer and are `padding`
// bytes longer than the pixels, so neither alignment nor a tight stride is assumed. The output
// rows are padded too, and a write past a plane's row fails the test.
Picture convert(const std::vector<uint8_t>& packed, VideoPixelFormat format, int width, int height, int offset = 0,
                int padding = 0) {
    const int stride = width * 4 + padding;
    std::vector<uint8_t> buffer(size_t(offset) + size_t(stride) * size_t(height), 0xee);
    for (int row = 0; row < height; ++row)
        std::copy_n(packed.begin() + ptrdiff_t(row) * width * 4, width * 4, buffer.begin() + offset + ptrdiff_t(row) * stride);
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    constexpr int outputPadding = 7;
    constexpr uint8_t untouched = 0xa5;
    std::array<std::vector<uint8_t>, 3> padded{std::vector<uint8_t>(size_t(width + outputPadding) * height, untouched),
                                               std::vector<uint8_t>(size_t(chromaWidth + outputPadding) * chromaHeight, untouched),
                                               std::vector<uint8_t>(size_t(chromaWidth + outputPadding) * chromaHeight, untouched)};
    convertRgbToYuv420(buffer.data() + offset, stride, format, width, height,
                       {{padded[0].data(), padded[1].data(), padded[2].data()},
                        {width + outputPadding, chromaWidth + outputPadding, chromaWidth + outputPadding}});
    Picture picture;
    picture.width = width;
    picture.height = height;
    std::vector<uint8_t>* planes[] = {&picture.y, &picture.u, &picture.v};
    for (size_t plane = 0; plane < 3; ++plane) {
        const int planeWidth = plane == 0 ? width : chromaWidth, rows = plane == 0 ? height : chromaHeight;
        for (int row = 0; row < rows; ++row) {
            const auto start = padded[plane].begin() + ptrdiff_t(row) * (planeWidth + outputPadding);
            planes[plane]->insert(planes[plane]->end(), start, start + planeWidth);
            EXPECT_TRUE(std::all_of(start + planeWidth, start + planeWidth + outputPadding, [](uint8_t byte) { return byte == untouched; }))
                << "plane " << plane << " row " << row << " written past its end";
        }
    }
    return picture;
}

std::vector<uint8_t> packedPixel(VideoPixelFormat format, uint8_t r, uint8_t g, uint8_t b) {
    return format == VideoPixelFormat::bgra ? std::vector<uint8_t>{b, g, r, 0x55} : std::vector<uint8_t>{r, g, b, 0x55};
}

TEST(RgbToYuv420Test, FlatColoursLandOnTheirBt709Values) {
    struct Case {
        uint8_t r, g, b;
    };
    const Case cases[] = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {30, 144, 255}, {250, 20, 200}};
    for (VideoPixelFormat format : {VideoPixelFormat::bgra, VideoPixelFormat::rgba}) {
        for (const Case& colour : cases) {
            SCOPED_TRACE(testing::Message() << (format == VideoPixelFormat::bgra ? "BGRA " : "RGBA ") << int(colour.r) << ","
                                            << int(colour.g) << "," << int(colour.b));
            const int width = 6, height = 4;
            std::vector<uint8_t> packed;
            for (int index = 0; index < width * height; ++index) {
                const auto pixel = packedPixel(format, colour.r, colour.g, colour.b);
                packed.insert(packed.end(), pixel.begin(), pixel.end());
            }
            const Picture picture = convert(packed, format, width, height);
            const auto expected = referenceYuv(colour.r, colour.g, colour.b);
            for (uint8_t luma : picture.y)
                EXPECT_EQ(luma, std::lround(expected[0]));
            for (size_t index = 0; index < picture.u.size(); ++index) {
                EXPECT_EQ(picture.u[index], std::lround(expected[1]));
                EXPECT_EQ(picture.v[index], std::lround(expected[2]));
            }
        }
    }
}

// Noise shows any pixel taken from the wrong place: a neighbour's row, the other channel order,
// a chroma sample sited off the left column, a missed or doubled edge at odd sizes, or bytes
// past the end of a row.
TEST(RgbToYuv420Test, EveryPixelAndEveryChromaSampleFollowTheirOwnSource) {
    struct Size {
        int width, height;
    };
    // Wider than one vector of every instruction set, with a tail; odd sides; a single pixel.
    const Size sizes[] = {{70, 36}, {69, 35}, {5, 3}, {2, 1}, {1, 2}, {1, 1}};
    std::mt19937 random(3);
    for (const Size size : sizes) {
        const int width = size.width, height = size.height;
        std::vector<uint8_t> packed(size_t(width) * height * 4);
        for (uint8_t& byte : packed)
            byte = uint8_t(random());
        for (VideoPixelFormat format : {VideoPixelFormat::bgra, VideoPixelFormat::rgba}) {
            const int red = format == VideoPixelFormat::bgra ? 2 : 0, blue = 2 - red;
            auto component = [&](int x, int y, int channel) {
                x = std::clamp(x, 0, width - 1);
                y = std::clamp(y, 0, height - 1);
                return double(packed[(size_t(y) * width + size_t(x)) * 4 + size_t(channel)]);
            };
            for (const auto& [offset, padding] : {std::pair{0, 0}, std::pair{1, 12}, std::pair{3, 5}}) {
                SCOPED_TRACE(testing::Message() << width << "x" << height << (format == VideoPixelFormat::bgra ? " BGRA" : " RGBA")
                                                << ", offset " << offset << ", padding " << padding);
                const Picture picture = convert(packed, format, width, height, offset, padding);
                int worstLuma = 0, worstChroma = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const auto expected = referenceYuv(component(x, y, red), component(x, y, 1), component(x, y, blue));
                        worstLuma = std::max(worstLuma, int(std::abs(picture.y[size_t(y) * width + size_t(x)] - expected[0]) + 0.5));
                    }
                // Each chroma sample: columns 2x − 1, 2x, 2x + 1 weighted ¼ ½ ¼, rows 2y and 2y + 1
                // weighted ½ ½, the picture's edges repeated.
                const int chromaWidth = (width + 1) / 2;
                for (int y = 0; y < (height + 1) / 2; ++y)
                    for (int x = 0; x < chromaWidth; ++x) {
                        std::array<double, 3> filtered{};
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const double weight = (dx == 0 ? 0.5 : 0.25) / 2;
                                filtered[0] += weight * component(2 * x + dx, 2 * y + dy, red);
                                filtered[1] += weight * component(2 * x + dx, 2 * y + dy, 1);
                                filtered[2] += weight * component(2 * x + dx, 2 * y + dy, blue);
                            }
                        const auto expected = referenceYuv(filtered[0], filtered[1], filtered[2]);
                        const size_t index = size_t(y) * size_t(chromaWidth) + size_t(x);
                        worstChroma = std::max({worstChroma, int(std::abs(picture.u[index] - expected[1]) + 0.5),
                                                int(std::abs(picture.v[index] - expected[2]) + 0.5)});
                    }
                // Rounding to whole steps leaves at most half a step; fixed point adds no more.
                EXPECT_LE(worstLuma, 1);
                EXPECT_LE(worstChroma, 1);
            }
        }
    }
}

// Through the encoder and back: the direct path (frames at the encoder's size or one pixel
// larger) and the scaler (other sizes) put each colour where it was, in either channel order.
TEST(RgbToYuv420Test, EncodedFramesDecodeToTheirQuadrantColours) {
    struct Case {
        const char* name;
        VideoPixelFormat format;
        int width, height;  // of the frames; the encoder is 320 x 240
    };
    const Case cases[] = {
        {"BGRA at the encoder's size", VideoPixelFormat::bgra, 320, 240},
        {"RGBA at the encoder's size", VideoPixelFormat::rgba, 320, 240},
        {"BGRA one pixel larger, cropped", VideoPixelFormat::bgra, 321, 241},
        {"RGBA scaled down", VideoPixelFormat::rgba, 640, 480},
    };
    struct Colour {
        uint8_t r, g, b;
    };
    const Colour quadrants[] = {{220, 30, 30}, {30, 200, 40}, {20, 40, 210}, {128, 128, 128}};
    QTemporaryDir folder;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<uint8_t> packed;
        for (int y = 0; y < test.height; ++y)
            for (int x = 0; x < test.width; ++x) {
                const Colour& colour = quadrants[(y < test.height / 2 ? 0 : 2) + (x < test.width / 2 ? 0 : 1)];
                const auto pixel = packedPixel(test.format, colour.r, colour.g, colour.b);
                packed.insert(packed.end(), pixel.begin(), pixel.end());
            }
        VideoEncoderSettings video;
        video.width = 320;
        video.height = 240;
        video.frameRate = 30;
        video.averageBitRate = 2'000'000;
        const QString path = folder.filePath(QString::fromLatin1(test.name) + QStringLiteral(".mp4"));
        auto writer = MediaFileWriter::create({path, MediaContainer::mp4, WriterMode::direct, video, std::nullopt});
        ASSERT_TRUE(writer);
        for (int index = 0; index < 3; ++index)
            ASSERT_TRUE((*writer)->writeVideoFrame(VideoFrameView::packed(packed.data(), test.width * 4, test.width, test.height,
                                                                          test.format, index * 1'000'000'000LL / 30)));
        ASSERT_TRUE((*writer)->finish());
        auto reader = VideoFrameReader::open(path, VideoPixelFormat::bgra);
        ASSERT_TRUE(reader);
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        ASSERT_EQ((*frame)->width, 320);
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const int x = quadrant % 2 == 0 ? 80 : 240, y = quadrant < 2 ? 60 : 180;
            const uint8_t* pixel = (*frame)->row(y) + x * 4;
            EXPECT_NEAR(pixel[2], quadrants[quadrant].r, 6) << "quadrant " << quadrant;
            EXPECT_NEAR(pixel[1], quadrants[quadrant].g, 6) << "quadrant " << quadrant;
            EXPECT_NEAR(pixel[0], quadrants[quadrant].b, 6) << "quadrant " << quadrant;
        }
    }
}

} // namespace
} // namespace qv

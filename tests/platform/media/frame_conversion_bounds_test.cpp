// The colour conversion of decoded pictures works in blocks of 16 pixels on x86: a row whose
// width is not a multiple of that block either keeps its last pixels unconverted or gets its
// last block written past its end (past the frame, on the last row). Here every frame buffer
// ends at an inaccessible page (guarded_allocation.cpp), so such a write faults in the reading
// child process instead of corrupting the heap at some later, unrelated free.

#include "platform/media/guarded_allocation.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/video_frame_reader.h"
#include "support/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qv;

namespace {

struct PictureSize {
    int width;
    int height;
    const char* why;
};

// Even sizes, as our writer makes them, ending at various points of a 16-pixel block.
constexpr PictureSize sizes[] = {
    {1366, 768, "a common laptop screen: 6 pixels past the last whole block"},
    {1500, 844, "an export 1500 wide: 4 pixels short"},
    {1918, 1078, "a recorded area just under full HD: 2 pixels short"},
    {40, 30, "a small area: 8 pixels short"},
    {2, 2, "the smallest video: 14 pixels short"},
};

constexpr VideoPixelFormat formats[] = {VideoPixelFormat::bgra, VideoPixelFormat::rgba};

QString fixturePath(const PictureSize& size) {
    return QDir(test::testHome()).filePath(QStringLiteral("bounds-%1x%2.mp4").arg(size.width).arg(size.height));
}

[[noreturn]] void fail(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::_Exit(1);
}

// Runs in the death test's child: ends it with 0 after three whole frames.
[[noreturn]] void readThreeFrames(const QString& path, VideoPixelFormat format, const PictureSize& size) {
    const test::GuardedAllocations guarded;
    auto reader = VideoFrameReader::open(path, format);
    if (!reader)
        fail("cannot open the file");
    for (int i = 0; i < 3; ++i) {
        auto frame = (*reader)->readFrame();
        if (!frame || !*frame)
            fail("cannot read a frame");
        const VideoFrame& picture = **frame;
        if (picture.width != size.width || picture.height != size.height || picture.stride < size.width * 4)
            fail("the frame has the wrong size");
        // Converted pixels are opaque; the buffer starts out zero.
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (picture.row(y)[x * 4 + 3] != 255)
                    fail("a pixel was left unconverted");
            }
        }
        if (!test::isGuarded(picture.pixels.data()))
            fail("the frame's pixels are not in guarded memory: this test no longer watches them");
    }
    std::_Exit(0);
}

class FrameConversionBoundsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const PictureSize& size : sizes) {
            test::FixtureOptions options;
            options.width = size.width;
            options.height = size.height;
            options.seconds = 0.1;
            options.audio = false;
            test::writeFixture(fixturePath(size), options);
        }
    }
};

TEST_F(FrameConversionBoundsTest, GuardedBlocksFaultOnTheFirstByteAfterTheirEnd) {
    std::vector<uint8_t> outside(96);
    EXPECT_FALSE(test::isGuarded(outside.data()));
    const test::GuardedAllocations guarded;
    for (size_t bytes : {size_t(96), size_t(8192), size_t(1500) * 844 * 4}) {
        SCOPED_TRACE(bytes);
        std::vector<uint8_t> block(bytes);
        ASSERT_TRUE(test::isGuarded(block.data()));
        volatile uint8_t* data = block.data();
        const volatile size_t end = bytes;
        data[end - 1] = 1;
        EXPECT_DEATH(data[end] = 1, "");
    }
}

TEST_F(FrameConversionBoundsTest, ConversionFillsEveryPixelAndStaysInsideTheBuffer) {
    for (const PictureSize& size : sizes) {
        for (VideoPixelFormat format : formats) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " ("
                                            << size.why << ") as " << (format == VideoPixelFormat::bgra ? "BGRA" : "RGBA"));
            EXPECT_EXIT(readThreeFrames(fixturePath(size), format, size), testing::ExitedWithCode(0), "");
        }
    }
}

} // namespace

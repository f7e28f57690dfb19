#include "killed_recording.h"

#include "platform/media/media_file_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qv::test {

void writeKilledRecording(const QString& path, int frames, bool video) {
    constexpr qint64 second = 1'000'000'000;
    MediaWriterSettings settings{path, video ? MediaContainer::mp4 : MediaContainer::m4a, WriterMode::crashSafe,
                                 std::nullopt, std::nullopt};
    if (video) {
        VideoEncoderSettings encoder;
        encoder.width = 64;
        encoder.height = 48;
        encoder.frameRate = 30;
        encoder.averageBitRate = 200'000;
        settings.video = encoder;
    } else {
        settings.audio = AudioEncoderSettings{};
    }
    auto writer = MediaFileWriter::create(settings);
    ASSERT_TRUE(writer);
    std::vector<uint8_t> pixels(64 * 48 * 4, 0x80);
    for (int i = 0; i < frames; ++i)
        ASSERT_TRUE((*writer)->writeVideoFrame(
            VideoFrameView::packed(pixels.data(), 64 * 4, 64, 48, VideoPixelFormat::bgra, i * second / 30)));
    (*writer)->abandon();
}

} // namespace qv::test

#pragma once

// Internal to the media layer: the video half of a MediaFileWriter.

#include "base/expected.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/media_file_writer.h"

#include <functional>
#include <memory>

namespace qv {

// Receives each encoded packet, time stamps in the encoder's time base.
using PacketSink = std::function<Status(AVPacket*)>;

class VideoStreamEncoder {
public:
    static Expected<std::unique_ptr<VideoStreamEncoder>> create(const VideoEncoderSettings& settings);

    const AVCodecContext* context() const { return m_context.get(); }
    AVRational timeBase() const { return m_context->time_base; }

    // Encodes a frame at `sessionTimeNs` after the session origin. Returns false in `written`
    // when the frame is dropped because its time does not follow the previous frame's.
    Status encode(const VideoFrameView& frame, qint64 sessionTimeNs, const PacketSink& sink, bool& written);

    // Drains the frames the encoder still holds.
    Status flush(const PacketSink& sink);

private:
    VideoStreamEncoder() = default;
    // The picture to encode: the caller's own where it is the encoder's format already.
    Expected<AVFrame*> convert(const VideoFrameView& frame);
    Status makePicture();
    Status wrap(const VideoFrameView& frame, AVPixelFormat format, int width, int height);
    Status drain(const PacketSink& sink);

    ffmpeg::CodecContextPtr m_context;
    ffmpeg::ScalerPtr m_scaler;
    ffmpeg::FramePtr m_picture;   // the converted picture handed to the encoder (made on first need)
    ffmpeg::FramePtr m_input;     // the caller's pixels, wrapped without a copy for one call
    ffmpeg::PacketPtr m_packet;
    int64_t m_lastPts = AV_NOPTS_VALUE;
    int64_t m_frameDuration = 1;  // one nominal frame in the time base
    struct InputShape {
        VideoPixelFormat format;
        int width;
        int height;
        YuvMatrix matrix;
        bool operator==(const InputShape&) const = default;
    };
    std::optional<InputShape> m_scalerInput;
};

} // namespace qv

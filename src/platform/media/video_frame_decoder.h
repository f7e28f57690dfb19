#pragma once

// Internal to the media layer: demuxing, decoding and colour conversion for VideoFrameReader.

#include "base/expected.h"
#include "platform/media/ffmpeg_support.h"

#include <deque>
#include <optional>

namespace qv {

class VideoFrameDecoder {
public:
    static Expected<std::unique_ptr<VideoFrameDecoder>> open(const QString& path, VideoPixelFormat outputFormat,
                                                             int threads = 0);

    const AVFormatContext* format() const { return m_format.get(); }
    const AVStream* stream() const { return m_stream; }

    // The next decoded picture in presentation order, or null at the end of the track.
    Expected<ffmpeg::FramePtr> next();
    // The time (ns) of the picture next() returns, decoded now if need be; none at the end.
    Expected<std::optional<qint64>> nextTime();

    Status seek(double seconds);
    // To the first key frame at or after `seconds`, else the last one before: nothing between is decoded.
    Status seekToKeyFrame(double seconds);

    // Into `pixels` (resized), so a caller may hand an old frame's buffer back. For an i420
    // output, 4:2:0 pictures are held as decoded and others converted to RGBA.
    Expected<VideoFrame> convert(const AVFrame* picture, PixelBuffer pixels = {});

private:
    VideoFrameDecoder() = default;
    Expected<ffmpeg::FramePtr> decode();
    qint64 timeOf(const AVFrame* picture) const;
    std::optional<VideoFrame> holdPlanes(const AVFrame* picture) const;
    void keepLastTaken(const AVFrame* picture);
    bool reachesByDecoding(qint64 targetNs, int64_t target) const;
    Status seekFile(int64_t earliest, int64_t target, int64_t latest);

    QString m_path;
    VideoPixelFormat m_outputFormat = VideoPixelFormat::bgra;
    ffmpeg::InputContextPtr m_format;
    AVStream* m_stream = nullptr;
    ffmpeg::CodecContextPtr m_codec;
    ffmpeg::PacketPtr m_packet;
    ffmpeg::ScalerPtr m_scaler;
    std::deque<ffmpeg::FramePtr> m_queued;  // pictures decoded ahead (by a seek or nextTime())
    bool m_inputEnded = false;
    ffmpeg::FramePtr m_lastTaken;  // a reference to the picture next() gave last
};

} // namespace qv

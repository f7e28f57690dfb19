#include "platform/media/video_frame_reader.h"

#include "platform/media/video_frame_decoder.h"

namespace qv {

VideoFrameReader::~VideoFrameReader() = default;

Expected<std::unique_ptr<VideoFrameReader>> VideoFrameReader::open(const QString& path, VideoPixelFormat outputFormat,
                                                                   int decoderThreads) {
    auto decoder = VideoFrameDecoder::open(path, outputFormat, decoderThreads);
    if (!decoder)
        return decoder.error();
    std::unique_ptr<VideoFrameReader> reader(new VideoFrameReader);
    reader->m_decoder = std::move(*decoder);
    reader->m_info = ffmpeg::videoTrackInfo(reader->m_decoder->format(), reader->m_decoder->stream());
    return reader;
}

Expected<std::optional<VideoFrame>> VideoFrameReader::readFrame(PixelBuffer reuse) {
    auto picture = m_decoder->next();
    if (!picture)
        return picture.error();
    if (!*picture)
        return std::optional<VideoFrame>();
    auto frame = m_decoder->convert(picture->get(), std::move(reuse));
    if (!frame)
        return frame.error();
    return std::optional<VideoFrame>(std::move(*frame));
}

Expected<std::optional<double>> VideoFrameReader::nextFrameTime() {
    auto time = m_decoder->nextTime();
    if (!time)
        return time.error();
    if (!*time)
        return std::optional<double>();
    return std::optional<double>(double(**time) / 1e9);
}

Status VideoFrameReader::seek(double seconds) {
    return m_decoder->seek(seconds);
}

Status VideoFrameReader::seekToKeyFrame(double seconds) {
    return m_decoder->seekToKeyFrame(seconds);
}

} // namespace qv

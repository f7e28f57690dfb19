#include "platform/media/video_frame_reader.h"

#include "platform/media/video_frame_decoder.h"

#include <algorithm>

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

// The time of the first frame that decodes from the key frame at or after `seconds` (else the
// last one before it).
std::optional<double> VideoFrameReader::keyFrameTime(double seconds) {
    if (!seekToKeyFrame(seconds))
        return std::nullopt;
    const auto time = nextFrameTime();
    if (!time || !*time)
        return std::nullopt;
    return **time;
}

double VideoFrameReader::lastDecodableFrameTime(double decodes, double fails) {
    constexpr double resolution = 0.01;
    double lastKey = decodes;
    double low = decodes;
    double high = fails;
    while (high - low > resolution) {
        const double middle = (low + high) / 2;
        const std::optional<double> key = keyFrameTime(middle);
        if (key && *key > lastKey)
            lastKey = *key;
        // No key frame from the middle on decodes (or there is none after it): the last one
        // that does lies before.
        if (key && *key >= middle)
            low = *key;
        else
            high = middle;
    }
    double last = lastKey;
    if (seekToKeyFrame(lastKey))
        while (const auto frame = readFrame()) {
            if (!*frame)
                break;
            last = std::max(last, (**frame).timeSeconds());
        }
    return last;
}

} // namespace qv

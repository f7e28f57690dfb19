#include "export/video_frame_processor.h"

#include <cstring>

namespace qv {
namespace {

// The pictures, not the padding past each row.
bool samePixels(const VideoFrame& a, const VideoFrame& b) {
    if (a.format != b.format || a.width != b.width || a.height != b.height)
        return false;
    const size_t rowBytes = size_t(a.width) * 4;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), rowBytes) != 0)
            return false;
    return true;
}

} // namespace

VideoFrameProcessor::VideoFrameProcessor(std::unique_ptr<VideoFrameReader> reader, double videoDuration, double frameRate)
    : m_reader(std::move(reader)), m_cursor(*m_reader, 0.5 / frameRate), m_videoDuration(videoDuration) {}

VideoFrameProcessor::Frame VideoFrameProcessor::frame(double sourceTime, double currentTime) {
    if (m_videoDuration < currentTime)
        return {};
    std::shared_ptr<const VideoFrame> picture = m_cursor.frameAt(sourceTime);
    if (!picture)
        return {};
    if (picture != m_lastPicture) {
        if (!m_lastPicture || !samePixels(*picture, *m_lastPicture))
            ++m_lastId;
        m_lastPicture = picture;
    }
    return {std::move(picture), m_lastId};
}

} // namespace qv

#include "export/video_frame_processor.h"

namespace qv {

VideoFrameProcessor::VideoFrameProcessor(std::unique_ptr<VideoFrameReader> reader, double videoDuration, double frameRate)
    : m_reader(std::move(reader)), m_cursor(*m_reader, 0.5 / frameRate), m_videoDuration(videoDuration) {}

VideoFrameProcessor::Frame VideoFrameProcessor::frame(double sourceTime, double currentTime) {
    if (m_videoDuration < currentTime)
        return {};
    std::shared_ptr<const VideoFrame> picture = m_cursor.frameAt(sourceTime);
    if (!picture)
        return {};
    if (picture != m_lastPicture) {
        m_lastPicture = picture;
        ++m_lastId;
    }
    return {std::move(picture), m_lastId};
}

} // namespace qv

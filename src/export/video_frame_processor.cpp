#include "export/video_frame_processor.h"

namespace qv {
namespace {

FrameChange::Planes planesOf(const VideoFrame& picture) {
    return {picture.planes(), {picture.stride, picture.chromaStride, picture.chromaStride}};
}

FrameChange changeBetween(const VideoFrame& before, const VideoFrame& after) {
    const QSize size(after.width, after.height);
    if (after.format == VideoPixelFormat::i420)
        return FrameChange::between420(planesOf(before), planesOf(after), size);
    return FrameChange::between(before.pixels.data(), before.stride, after.pixels.data(), after.stride, size);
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
        const bool comparable = m_lastPicture && m_lastPicture->format == picture->format &&
                                m_lastPicture->width == picture->width && m_lastPicture->height == picture->height;
        if (!comparable) {
            ++m_lastId;  // and no record: what changed is not known
        } else if (FrameChange change = changeBetween(*m_lastPicture, *picture); !change.isEmpty()) {
            m_changes->record(++m_lastId, std::move(change));
        }
        m_lastPicture = picture;
    }
    return {std::move(picture), m_lastId, m_changes};
}

} // namespace qv

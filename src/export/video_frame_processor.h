#pragma once

#include "platform/media/forward_frame_cursor.h"
#include "platform/media/video_frame_reader.h"
#include "render/frame_changes.h"

#include <memory>

namespace qv {

// The frame source of one recorded video during an export: the frame shown at a source time
// is the one whose display interval holds it, or the next one when that is nearer and at most
// half an output frame away (ForwardFrameCursor: forward only, the first frame before any, the
// last frame after the track's end), and nothing once the timeline time has passed the
// export's end.
class VideoFrameProcessor {
public:
    struct Frame {
        std::shared_ptr<const VideoFrame> picture;
        // Changes exactly when the pixels do (non-zero with a picture): a recording repeats a
        // still screen's picture, and such a frame keeps the id of the one before it.
        quint64 id = 0;
        // Where each picture differs from the one before, by id (shared by every frame of the video).
        std::shared_ptr<const FrameChangeHistory> changes;
    };

    VideoFrameProcessor(std::unique_ptr<VideoFrameReader> reader, double videoDuration, double frameRate);

    // For source time s at timeline time c. No picture after the end (videoDuration < c) and
    // when the video yields no frame at all.
    Frame frame(double sourceTime, double currentTime);

private:
    std::unique_ptr<VideoFrameReader> m_reader;
    ForwardFrameCursor m_cursor;
    double m_videoDuration;
    std::shared_ptr<const VideoFrame> m_lastPicture;  // held, so its address is not reused by another
    quint64 m_lastId = 0;
    std::shared_ptr<FrameChangeHistory> m_changes = std::make_shared<FrameChangeHistory>();
};

} // namespace qv

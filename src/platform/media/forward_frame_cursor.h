#pragma once

#include "platform/media/video_frame_reader.h"

#include <memory>

namespace qv {

// The source-reader rule of the export: for a source time s, the last frame whose time is
// strictly before s; the first frame while none is before s yet; the track's last frame once it
// has ended. The cursor only moves forward and holds at most two decoded frames: a time smaller
// than an earlier one returns the frame the cursor last passed. Times within a microsecond of
// each other count as equal.
class ForwardFrameCursor {
public:
    explicit ForwardFrameCursor(VideoFrameReader& reader) : m_reader(reader) {}

    // Null only when the track yields no frame at all.
    std::shared_ptr<const VideoFrame> frameBefore(double seconds);

    // Drops both held frames without rewinding the reader: the next call starts from the
    // reader's next frame.
    void reset();

private:
    std::shared_ptr<const VideoFrame> next();

    VideoFrameReader& m_reader;
    std::shared_ptr<const VideoFrame> m_current;  // read last, not yet passed
    std::shared_ptr<const VideoFrame> m_last;     // the frame returned
    bool m_ended = false;  // the reader has no more frames
};

} // namespace qv

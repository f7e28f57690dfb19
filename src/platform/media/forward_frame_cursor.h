#pragma once

#include "platform/media/video_frame_reader.h"

#include <memory>

namespace qv {

// The source-reader rule of the export: for a source time s, the frame whose display interval
// holds s (the last frame stamped at or before s); the first frame while none is yet; the
// track's last frame once it has ended. Stamps within half a millisecond after s count as s,
// so rounded stamps (a millisecond time base, 90 kHz) are not shown a frame late. The cursor
// only moves forward and holds at most two decoded frames: a time smaller than an earlier one
// returns the frame the cursor last passed, and asking for the same time again returns the
// same frame.
class ForwardFrameCursor {
public:
    explicit ForwardFrameCursor(VideoFrameReader& reader) : m_reader(reader) {}

    // Null only when the track yields no frame at all.
    std::shared_ptr<const VideoFrame> frameAt(double seconds);

private:
    std::shared_ptr<const VideoFrame> next();

    VideoFrameReader& m_reader;
    std::shared_ptr<const VideoFrame> m_current;  // read last, not yet passed
    std::shared_ptr<const VideoFrame> m_last;     // the frame returned
    bool m_ended = false;  // the reader has no more frames
};

} // namespace qv

#pragma once

#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/video_frame_reader.h"

#include <memory>
#include <optional>

namespace qv {

// The source-reader rule of the export: for a source time s, the frame whose display interval
// holds s (the last frame stamped at or before s); the first frame while none is yet; the
// track's last frame once it has ended. Stamps within half a millisecond after s count as s,
// so rounded stamps (a millisecond time base, 90 kHz) are not shown a frame late. The cursor
// only moves forward and holds one converted frame, the one it returned (the next one is only
// decoded, to learn its time): a time smaller than an earlier one returns the frame the cursor
// last passed, and asking for the same time again returns the same frame.
//
// With a `lead`, a frame may also be shown up to that long before its stamp, but never from
// the middle of the previous frame's interval on or earlier: the frame nearest s wins. A
// capture stamps each frame when its tick woke, a little after the tick, and a rule of "at or
// before" would show such a frame a whole output frame late; half an output frame as the lead
// resamples to the nearest frame, as players and converters do.
//
// The pixel buffers of frames that every holder has let go of (on any thread) are read into
// again: a frame of a video is megabytes, and a new allocation for each, freed on another
// thread, leaves the allocator's per-thread arenas holding many of them.
class ForwardFrameCursor {
public:
    explicit ForwardFrameCursor(VideoFrameReader& reader, double lead = 0) : m_reader(reader), m_lead(lead) {}

    // Null only when the track yields no frame at all.
    std::shared_ptr<const VideoFrame> frameAt(double seconds);

    // The rule itself, for readers that seek: whether a frame stamped `frameTime`, following
    // one stamped `previousTime` (none for the track's first), is on screen at `seconds`
    // rather than that previous one.
    static bool isShownAt(double frameTime, std::optional<double> previousTime, double seconds, double lead);

private:
    std::shared_ptr<const VideoFrame> next();
    std::optional<double> nextTime();

    VideoFrameReader& m_reader;
    double m_lead;
    std::shared_ptr<const VideoFrame> m_last;  // the frame returned
    bool m_ended = false;  // the reader has no more frames
    // Two released frames' buffers kept: frames handed out come back while the next are decoded.
    std::shared_ptr<PixelBufferPool> m_spares = std::make_shared<PixelBufferPool>(2);
};

} // namespace qv

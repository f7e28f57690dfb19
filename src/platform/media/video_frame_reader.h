#pragma once

#include "base/expected.h"
#include "platform/media/media_probe.h"
#include "platform/media/media_types.h"

#include <QString>

#include <memory>
#include <optional>

namespace qv {

class VideoFrameDecoder;

// Decodes the first video track of a file forward, frame by frame, into BGRA or RGBA pictures
// stamped with their presentation time in the file. One thread at a time.
class VideoFrameReader {
public:
    ~VideoFrameReader();

    // `outputFormat` is bgra or rgba. Fails with fileNotFound, unreadable or noVideoTrack.
    static Expected<std::unique_ptr<VideoFrameReader>> open(const QString& path,
                                                            VideoPixelFormat outputFormat = VideoPixelFormat::bgra);

    const VideoTrackInfo& info() const { return m_info; }

    // The next frame in presentation order; nothing at the end of the track. A damaged
    // stretch of the file ends the track early (logged), as players do. Its rows may be padded
    // past width * 4 bytes: step through them by the frame's stride. `reuse`: the pixels of a
    // frame no longer needed, written over rather than new memory (which costs a page fault
    // per 4 KB when first written: 30–80 ms for a full-HD frame on a virtual machine).
    Expected<std::optional<VideoFrame>> readFrame(PixelBuffer reuse = {});

    // Moves so that the next readFrame() returns the frame on screen at `seconds` (the last
    // frame whose time is not after it, or the first frame for earlier times), then those after.
    Status seek(double seconds);

private:
    VideoFrameReader() = default;

    std::unique_ptr<VideoFrameDecoder> m_decoder;
    VideoTrackInfo m_info;
};

} // namespace qv

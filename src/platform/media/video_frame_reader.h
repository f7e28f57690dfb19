#pragma once

#include "base/expected.h"
#include "platform/media/media_probe.h"
#include "platform/media/media_types.h"

#include <QString>

#include <memory>
#include <optional>

namespace qv {

class VideoFrameDecoder;

// Decodes the first video track of a file forward, frame by frame, into BGRA, RGBA or I420
// pictures stamped with their presentation time in the file. One thread at a time.
class VideoFrameReader {
public:
    ~VideoFrameReader();

    // `outputFormat` is bgra, rgba or i420 (4:2:0 pictures as decoded, any other layout in
    // RGBA: the frame's format says which). `decoderThreads`: 0 lets the decoder take a thread per
    // core, each holding pictures of its own. Fails with fileNotFound, unreadable or noVideoTrack.
    static Expected<std::unique_ptr<VideoFrameReader>> open(const QString& path,
                                                            VideoPixelFormat outputFormat = VideoPixelFormat::bgra,
                                                            int decoderThreads = 0);

    const VideoTrackInfo& info() const { return m_info; }

    // The next frame in presentation order; nothing at the end of the track. A damaged
    // stretch of the file ends the track early (logged), as players do. Its rows may be padded
    // past width * 4 bytes: step through them by the frame's stride. `reuse`, a buffer of an
    // earlier frame that is no longer needed, takes the pixels without a new allocation.
    Expected<std::optional<VideoFrame>> readFrame(PixelBuffer reuse = {});

    // The time in seconds of the frame readFrame() returns next; nothing at the end of the track.
    // That frame is decoded, not yet converted: a caller that only asks when the next frame is
    // due holds no converted picture for it.
    Expected<std::optional<double>> nextFrameTime();

    // Moves so that the next readFrame() returns the frame on screen at `seconds` (the last
    // frame whose time is not after it, or the first frame for earlier times), then those after.
    Status seek(double seconds);
    // Moves to the first key frame at or after `seconds` (else the last one before it) without
    // decoding the frames between: readFrame() returns that key frame, then those after.
    Status seekToKeyFrame(double seconds);

    // The time of the last frame that decodes, in a file whose frames decode from `decodes` on
    // but not from the key frame at `fails`: a file cut off decodes up to the cut. The last key
    // frame that decodes is found by halving the stretch between (one frame decoded a step,
    // whatever the length), and its frames are read on to the last. Moves the reader.
    double lastDecodableFrameTime(double decodes, double fails);

private:
    VideoFrameReader() = default;
    std::optional<double> keyFrameTime(double seconds);

    std::unique_ptr<VideoFrameDecoder> m_decoder;
    VideoTrackInfo m_info;
};

} // namespace qv

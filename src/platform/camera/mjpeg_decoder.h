#pragma once

#include "base/expected.h"
#include "platform/media/media_types.h"

#include <memory>
#include <vector>

namespace qv {

// Decodes Motion-JPEG pictures (one JPEG each) into I420, reusing its buffers from picture to
// picture.
class MjpegDecoder {
public:
    static Expected<std::unique_ptr<MjpegDecoder>> create();
    ~MjpegDecoder();

    // The picture's pixels, valid until the next call; `timeNs` is copied into the view.
    Expected<VideoFrameView> decode(const uint8_t* data, size_t size, qint64 timeNs);

private:
    struct Codec;
    explicit MjpegDecoder(std::unique_ptr<Codec> codec);
    std::unique_ptr<Codec> m_codec;
};

} // namespace qv

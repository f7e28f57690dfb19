#include "platform/media/media_types.h"

namespace qv {

Error mediaError(MediaErrorCode code, const QString& message) {
    return Error{QString::fromLatin1(mediaErrorDomain), int(code), message};
}

MediaErrorCode mediaErrorCode(const Error& error) {
    return MediaErrorCode(error.code);
}

VideoFrameView VideoFrameView::packed(const uint8_t* data, int stride, int width, int height,
                                      VideoPixelFormat format, qint64 timeNs) {
    VideoFrameView view;
    view.format = format;
    view.width = width;
    view.height = height;
    view.planes[0] = data;
    view.strides[0] = stride;
    view.timeNs = timeNs;
    return view;
}

std::array<const uint8_t*, 3> VideoFrame::planes() const {
    if (format != VideoPixelFormat::i420)
        return {pixels.data(), nullptr, nullptr};
    if (decoded)
        return decodedPlanes;
    const uint8_t* u = pixels.data() + qsizetype(stride) * height;
    return {pixels.data(), u, u + qsizetype(chromaStride) * ((height + 1) / 2)};
}

VideoFrameView VideoFrame::view() const {
    return VideoFrameView::packed(pixels.data(), stride, width, height, format, timeNs);
}

AudioBufferView AudioSamples::view() const {
    return AudioBufferView{samples.data(), frameCount(), AudioSampleFormat::float32, sampleRate, channels, timeNs};
}

} // namespace qv

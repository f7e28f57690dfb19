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

VideoFrameView VideoFrame::view() const {
    return VideoFrameView::packed(pixels.data(), stride, width, height, format, timeNs);
}

AudioBufferView AudioSamples::view() const {
    return AudioBufferView{samples.data(), frameCount(), AudioSampleFormat::float32, sampleRate, channels, timeNs};
}

} // namespace qv

#include "platform/camera/mjpeg_decoder.h"

#include "platform/media/ffmpeg_support.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace qv {

struct MjpegDecoder::Codec {
    ffmpeg::CodecContextPtr context;
    ffmpeg::PacketPtr packet;
    ffmpeg::FramePtr picture;
    SwsContext* scaler = nullptr; // owned; sws_getCachedContext replaces it in place
    std::vector<uint8_t> pixels;  // the I420 result

    ~Codec() { sws_freeContext(scaler); }
};

Expected<std::unique_ptr<MjpegDecoder>> MjpegDecoder::create() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (!codec)
        return mediaError(MediaErrorCode::decoderFailure, QStringLiteral("No Motion-JPEG decoder"));
    auto state = std::make_unique<Codec>();
    state->context.reset(avcodec_alloc_context3(codec));
    state->packet = ffmpeg::makePacket();
    state->picture = ffmpeg::makeFrame();
    if (!state->context || !state->packet || !state->picture)
        return mediaError(MediaErrorCode::decoderFailure, QStringLiteral("Out of memory for the Motion-JPEG decoder"));
    if (const int result = avcodec_open2(state->context.get(), codec, nullptr); result < 0)
        return ffmpeg::error(MediaErrorCode::decoderFailure, QStringLiteral("Cannot open the Motion-JPEG decoder"), result);
    return std::unique_ptr<MjpegDecoder>(new MjpegDecoder(std::move(state)));
}

MjpegDecoder::MjpegDecoder(std::unique_ptr<Codec> codec) : m_codec(std::move(codec)) {}

MjpegDecoder::~MjpegDecoder() = default;

Expected<VideoFrameView> MjpegDecoder::decode(const uint8_t* data, size_t size, qint64 timeNs) {
    Codec& c = *m_codec;
    c.packet->data = const_cast<uint8_t*>(data);
    c.packet->size = int(size);
    int result = avcodec_send_packet(c.context.get(), c.packet.get());
    c.packet->data = nullptr;
    c.packet->size = 0;
    if (result >= 0)
        result = avcodec_receive_frame(c.context.get(), c.picture.get());
    if (result < 0)
        return ffmpeg::error(MediaErrorCode::decoderFailure, QStringLiteral("Cannot decode a camera picture"), result);

    const AVFrame* picture = c.picture.get();
    const int width = picture->width & ~1;
    const int height = picture->height & ~1;
    c.scaler = sws_getCachedContext(c.scaler, picture->width, picture->height, AVPixelFormat(picture->format), width,
                                    height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!c.scaler || width <= 0 || height <= 0)
        return mediaError(MediaErrorCode::decoderFailure, QStringLiteral("Cannot convert a camera picture"));
    const size_t lumaSize = size_t(width) * height;
    c.pixels.resize(lumaSize + lumaSize / 2);
    uint8_t* planes[4] = {c.pixels.data(), c.pixels.data() + lumaSize, c.pixels.data() + lumaSize + lumaSize / 4,
                          nullptr};
    int strides[4] = {width, width / 2, width / 2, 0};
    sws_scale(c.scaler, picture->data, picture->linesize, 0, picture->height, planes, strides);
    av_frame_unref(c.picture.get());

    VideoFrameView view;
    view.format = VideoPixelFormat::i420;
    view.width = width;
    view.height = height;
    view.planes = {planes[0], planes[1], planes[2]};
    view.strides = {strides[0], strides[1], strides[2]};
    view.timeNs = timeNs;
    return view;
}

} // namespace qv

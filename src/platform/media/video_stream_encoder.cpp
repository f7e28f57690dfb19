#include "platform/media/video_stream_encoder.h"

#include "platform/media/rgb_to_yuv420.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {
namespace {

// Variable-rate recordings keep their stamps at 90 kHz, the usual video clock.
constexpr AVRational variableTimeBase{1, 90000};

const char* encoderName(VideoCodec codec) {
    return codec == VideoCodec::hevc ? "libx265" : "libx264";
}

const char* profileName(VideoProfile profile) {
    switch (profile) {
    case VideoProfile::baseline: return "baseline";
    case VideoProfile::main: return "main";
    case VideoProfile::high: return "high";
    case VideoProfile::automatic: break;
    }
    return nullptr;
}

Status validate(const VideoEncoderSettings& settings) {
    if (settings.width < 2 || settings.height < 2 || settings.width > 16384 || settings.height > 16384)
        return mediaError(MediaErrorCode::invalidArgument,
                          QStringLiteral("Cannot encode a %1x%2 video").arg(settings.width).arg(settings.height));
    if (settings.averageBitRate <= 0 || !(settings.frameRate > 0) || settings.keyFrameInterval < 0)
        return mediaError(MediaErrorCode::invalidArgument,
                          QStringLiteral("Invalid video rate settings: %1 bit/s at %2 fps")
                              .arg(settings.averageBitRate)
                              .arg(settings.frameRate));
    if (settings.codec == VideoCodec::hevc && settings.profile != VideoProfile::automatic && settings.profile != VideoProfile::main)
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("HEVC is written in its Main profile only"));
    return {};
}

int clampToInt(qint64 value) {
    return int(std::min<qint64>(value, INT_MAX));
}

void noRelease(void*, uint8_t*) {}

bool isYuv(VideoPixelFormat format) {
    return format != VideoPixelFormat::bgra && format != VideoPixelFormat::rgba;
}

int planeCount(VideoPixelFormat format) {
    switch (format) {
    case VideoPixelFormat::nv12: return 2;
    case VideoPixelFormat::i420: return 3;
    default: return 1;
    }
}

} // namespace

Expected<std::unique_ptr<VideoStreamEncoder>> VideoStreamEncoder::create(const VideoEncoderSettings& settings) {
    if (Status valid = validate(settings); !valid)
        return valid.error();
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(settings.codec));
    if (!codec)
        return mediaError(MediaErrorCode::encoderFailure,
                          QStringLiteral("The %1 encoder is not available").arg(QString::fromLatin1(encoderName(settings.codec))));

    std::unique_ptr<VideoStreamEncoder> encoder(new VideoStreamEncoder);
    encoder->m_context.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = encoder->m_context.get();
    context->width = settings.width & ~1;
    context->height = settings.height & ~1;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->framerate = av_d2q(settings.frameRate, 1000000);
    context->time_base = settings.timing == FrameTiming::constant ? av_inv_q(context->framerate) : variableTimeBase;
    // Average rate with a two-second VBV buffer: peaks may reach 1.5x, the average holds.
    context->bit_rate = settings.averageBitRate;
    context->rc_max_rate = settings.averageBitRate * 3 / 2;
    context->rc_buffer_size = clampToInt(settings.averageBitRate * 2);
    context->gop_size = settings.keyFrameInterval > 0 ? settings.keyFrameInterval
                                                      : std::max(1, int(std::lround(settings.frameRate * 2)));
    context->thread_count = settings.threads;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->colorspace = AVCOL_SPC_BT709;
    context->color_range = AVCOL_RANGE_MPEG;
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", settings.preset.toUtf8().constData(), 0);
    if (const char* profile = profileName(settings.profile))
        av_dict_set(&options, "profile", profile, 0);
    if (settings.codec == VideoCodec::hevc)
        av_dict_set(&options, "x265-params", "log-level=warning", 0);
    else if (settings.lookaheadThreads > 0)
        av_dict_set(&options, "x264-params", qPrintable(QStringLiteral("lookahead-threads=%1").arg(settings.lookaheadThreads)), 0);
    if (settings.lowLatency)
        av_dict_set(&options, "tune", "zerolatency", 0);
    const int result = avcodec_open2(context, codec, &options);
    av_dict_free(&options);
    if (result < 0)
        return ffmpeg::error(MediaErrorCode::encoderFailure,
                             QStringLiteral("Cannot open the %1 encoder (preset %2)")
                                 .arg(QString::fromLatin1(codec->name), settings.preset),
                             result);

    encoder->m_frameDuration = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(context->framerate), context->time_base));
    encoder->m_packet = ffmpeg::makePacket();
    encoder->m_input = ffmpeg::makeFrame();
    return encoder;
}

Status VideoStreamEncoder::encode(const VideoFrameView& frame, qint64 sessionTimeNs, const PacketSink& sink, bool& written) {
    written = false;
    const int64_t pts = av_rescale_q_rnd(sessionTimeNs, ffmpeg::nanoseconds, m_context->time_base, AV_ROUND_NEAR_INF);
    if (m_lastPts != AV_NOPTS_VALUE && pts <= m_lastPts)
        return {};
    Expected<AVFrame*> picture = convert(frame);
    if (!picture)
        return picture.error();
    (*picture)->pts = pts;
    if (const int result = avcodec_send_frame(m_context.get(), *picture); result < 0) {
        av_frame_unref(m_input.get());
        return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("The video encoder refused a frame"), result);
    }
    m_lastPts = pts;
    written = true;
    // The encoder has taken its copy of a caller's picture once it asks for the next one.
    Status drained = drain(sink);
    av_frame_unref(m_input.get());
    return drained;
}

// Made on first need: a recording's screen frames come in the encoder's format and never use it.
Status VideoStreamEncoder::makePicture() {
    if (m_picture)
        return {};
    ffmpeg::FramePtr picture = ffmpeg::makeFrame();
    picture->format = m_context->pix_fmt;
    picture->width = m_context->width;
    picture->height = m_context->height;
    if (const int result = av_frame_get_buffer(picture.get(), 0); result < 0)
        return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("Cannot allocate a picture"), result);
    m_picture = std::move(picture);
    return {};
}

// Wraps the caller's pixels in m_input without a copy; the reference frees nothing.
Status VideoStreamEncoder::wrap(const VideoFrameView& frame, AVPixelFormat format, int width, int height) {
    AVFrame* input = m_input.get();
    input->format = format;
    input->width = width;
    input->height = height;
    for (size_t plane = 0; plane < 3; ++plane) {
        input->data[plane] = const_cast<uint8_t*>(frame.planes[plane]);
        input->linesize[plane] = frame.strides[plane];
    }
    input->buf[0] = av_buffer_create(input->data[0], 1, noRelease, nullptr, AV_BUFFER_FLAG_READONLY);
    if (!input->buf[0])
        return mediaError(MediaErrorCode::encoderFailure, QStringLiteral("Out of memory for a frame"));
    return {};
}

Expected<AVFrame*> VideoStreamEncoder::convert(const VideoFrameView& frame) {
    const int width = m_context->width;
    const int height = m_context->height;
    for (int plane = 0; plane < planeCount(frame.format); ++plane) {
        if (!frame.planes[size_t(plane)] || frame.strides[size_t(plane)] <= 0)
            return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("A video frame lacks plane %1").arg(plane));
    }
    if (frame.width < 2 || frame.height < 2)
        return mediaError(MediaErrorCode::invalidArgument,
                          QStringLiteral("Cannot encode a %1x%2 frame").arg(frame.width).arg(frame.height));
    // A frame one pixel larger than the even encoder size is cropped, not scaled.
    const bool crop = (frame.width == width || frame.width == width + 1) && (frame.height == height || frame.height == height + 1);
    if (crop && frame.format == VideoPixelFormat::i420 && frame.yuvMatrix == YuvMatrix::bt709
        && m_context->pix_fmt == AV_PIX_FMT_YUV420P) {
        // Already the encoder's format, matrix and range (screen frames, converted as they were
        // captured): handed over as they are, the encoder copies them in.
        if (Status wrapped = wrap(frame, AV_PIX_FMT_YUV420P, width, height); !wrapped)
            return wrapped.error();
        return m_input.get();
    }
    if (Status made = makePicture(); !made)
        return made.error();
    if (crop && !isYuv(frame.format) && m_context->pix_fmt == AV_PIX_FMT_YUV420P) {
        // Packed frames at the encoder's size (an export's rendered frames): the direct path.
        if (const int result = av_frame_make_writable(m_picture.get()); result < 0)
            return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("Cannot convert a video frame"), result);
        convertRgbToYuv420(frame.planes[0], frame.strides[0], frame.format, width, height,
                           {{m_picture->data[0], m_picture->data[1], m_picture->data[2]},
                            {m_picture->linesize[0], m_picture->linesize[1], m_picture->linesize[2]}});
        return m_picture.get();
    }
    const YuvMatrix matrix = isYuv(frame.format) ? frame.yuvMatrix : YuvMatrix::bt709;
    const InputShape shape{frame.format, crop ? width : frame.width, crop ? height : frame.height, matrix};
    if (m_scalerInput != shape) {
        m_scaler.reset(sws_alloc_context());
        SwsContext* scaler = m_scaler.get();
        av_opt_set_int(scaler, "srcw", shape.width, 0);
        av_opt_set_int(scaler, "srch", shape.height, 0);
        av_opt_set_int(scaler, "src_format", ffmpeg::toAVPixelFormat(shape.format), 0);
        av_opt_set_int(scaler, "dstw", width, 0);
        av_opt_set_int(scaler, "dsth", height, 0);
        av_opt_set_int(scaler, "dst_format", m_context->pix_fmt, 0);
        av_opt_set_int(scaler, "sws_flags", crop ? SWS_BILINEAR : SWS_BICUBIC, 0);
        av_opt_set_int(scaler, "threads", 0, 0);
        if (const int result = sws_init_context(scaler, nullptr, nullptr); result < 0) {
            m_scaler.reset();
            m_scalerInput.reset();
            return ffmpeg::error(MediaErrorCode::invalidArgument, QStringLiteral("Cannot convert these video frames"), result);
        }
        // Cameras deliver BT.601 YUV, screen frames BT.709; our files are BT.709, limited range.
        const int* inputTable = ffmpeg::yuvCoefficients(shape.matrix);
        const int* outputTable = ffmpeg::yuvCoefficients(YuvMatrix::bt709);
        sws_setColorspaceDetails(scaler, inputTable, isYuv(shape.format) ? 0 : 1, outputTable, 0, 0, 1 << 16, 1 << 16);
        m_scalerInput = shape;
    }

    // The scaler takes references to its input.
    if (Status wrapped = wrap(frame, ffmpeg::toAVPixelFormat(shape.format), shape.width, shape.height); !wrapped)
        return wrapped.error();
    int result = av_frame_make_writable(m_picture.get());
    if (result >= 0)
        result = sws_scale_frame(m_scaler.get(), m_picture.get(), m_input.get());
    av_frame_unref(m_input.get());
    if (result < 0)
        return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("Cannot convert a video frame"), result);
    return m_picture.get();
}

Status VideoStreamEncoder::flush(const PacketSink& sink) {
    if (const int result = avcodec_send_frame(m_context.get(), nullptr); result < 0 && result != AVERROR_EOF)
        return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("Cannot drain the video encoder"), result);
    return drain(sink);
}

Status VideoStreamEncoder::drain(const PacketSink& sink) {
    while (true) {
        const int result = avcodec_receive_packet(m_context.get(), m_packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return {};
        if (result < 0)
            return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("The video encoder failed"), result);
        if (m_packet->duration <= 0)
            m_packet->duration = m_frameDuration;
        Status written = sink(m_packet.get());
        av_packet_unref(m_packet.get());
        if (!written)
            return written;
    }
}

} // namespace qv

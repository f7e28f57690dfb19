#include "platform/media/ffmpeg_support.h"

#include "base/logging.h"
#include "platform/media/media_probe.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <mutex>
#include <string>

namespace qv::ffmpeg {
namespace {

double rateOf(AVRational rate) {
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
}

double streamDuration(const AVFormatContext* context, const AVStream* stream) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return seconds(stream->duration, stream->time_base);
    return context->duration > 0 ? double(context->duration) / AV_TIME_BASE : 0.0;
}


// FFmpeg may log one line in pieces; each thread collects its pieces until the newline.
void forwardLogLine(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_INFO)
        return;
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(context, level, format, arguments, piece, sizeof piece, &printPrefix);
    pending += piece;
    if (pending.empty() || pending.back() != '\n')
        return;
    pending.pop_back();
    if (level <= AV_LOG_ERROR)
        QV_LOG_ERROR("FFmpeg: {}", pending);
    else if (level <= AV_LOG_WARNING)
        QV_LOG_WARNING("FFmpeg: {}", pending);
    else
        QV_LOG_DEBUG("FFmpeg: {}", pending);
    pending.clear();
}

} // namespace

FramePtr makeFrame() {
    return FramePtr(av_frame_alloc());
}

PacketPtr makePacket() {
    return PacketPtr(av_packet_alloc());
}

QString errorText(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return QString::fromUtf8(text);
}

Error error(MediaErrorCode code, const QString& what, int averror) {
    if (averror == AVERROR(ENOSPC) || averror == AVERROR(EFBIG) || averror == AVERROR(EDQUOT))
        code = MediaErrorCode::diskFull;
    else if (code == MediaErrorCode::writeFailed && averror == AVERROR(EROFS))
        code = MediaErrorCode::readOnly;
    else if (code == MediaErrorCode::writeFailed && (averror == AVERROR(EACCES) || averror == AVERROR(EPERM)))
        code = MediaErrorCode::accessDenied;
    Error failure = mediaError(code, QStringLiteral("%1: %2").arg(what, errorText(averror)));
    failure.systemReason = errorText(averror);
    return failure;
}

void installLogBridge() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(forwardLogLine); });
}

Expected<InputContextPtr> openInput(const QString& path) {
    installLogBridge();
    if (!QFileInfo(path).isFile())
        return mediaError(MediaErrorCode::fileNotFound, QStringLiteral("No media file at %1").arg(path));
    AVFormatContext* raw = nullptr;
    const QByteArray utf8Path = path.toUtf8();
    if (const int result = avformat_open_input(&raw, utf8Path.constData(), nullptr, nullptr); result < 0)
        return error(MediaErrorCode::unreadable, QStringLiteral("Cannot open %1").arg(path), result);
    InputContextPtr context(raw);
    if (const int result = avformat_find_stream_info(context.get(), nullptr); result < 0)
        return error(MediaErrorCode::unreadable, QStringLiteral("Cannot read the streams of %1").arg(path), result);
    return context;
}

Expected<CodecContextPtr> openDecoder(const AVStream* stream, int threads) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return mediaError(MediaErrorCode::decoderFailure,
                          QStringLiteral("No decoder for %1").arg(QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id))));
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return mediaError(MediaErrorCode::decoderFailure, QStringLiteral("Out of memory for a decoder"));
    if (const int result = avcodec_parameters_to_context(context.get(), stream->codecpar); result < 0)
        return error(MediaErrorCode::decoderFailure, QStringLiteral("Cannot configure the decoder"), result);
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    if (const int result = avcodec_open2(context.get(), codec, nullptr); result < 0)
        return error(MediaErrorCode::decoderFailure,
                     QStringLiteral("Cannot open the %1 decoder").arg(QString::fromLatin1(codec->name)), result);
    return context;
}

AVPixelFormat toAVPixelFormat(VideoPixelFormat format) {
    switch (format) {
    case VideoPixelFormat::bgra: return AV_PIX_FMT_BGRA;
    case VideoPixelFormat::rgba: return AV_PIX_FMT_RGBA;
    case VideoPixelFormat::yuyv422: return AV_PIX_FMT_YUYV422;
    case VideoPixelFormat::nv12: return AV_PIX_FMT_NV12;
    case VideoPixelFormat::i420: return AV_PIX_FMT_YUV420P;
    }
    return AV_PIX_FMT_NONE;
}

const int* yuvCoefficients(YuvMatrix matrix) {
    switch (matrix) {
    case YuvMatrix::bt601: return sws_getCoefficients(SWS_CS_ITU601);
    case YuvMatrix::bt709: return sws_getCoefficients(SWS_CS_ITU709);
    case YuvMatrix::bt2020: return sws_getCoefficients(SWS_CS_BT2020);
    case YuvMatrix::fcc: return sws_getCoefficients(SWS_CS_FCC);
    case YuvMatrix::smpte240m: return sws_getCoefficients(SWS_CS_SMPTE240M);
    }
    return sws_getCoefficients(SWS_CS_ITU601);
}

void setYuvColorimetry(SwsContext* scaler, YuvMatrix matrix, bool fullRange) {
    const int* table = yuvCoefficients(matrix);
    sws_setColorspaceDetails(scaler, table, fullRange ? 1 : 0, table, 1, 0, 1 << 16, 1 << 16);
}

double seconds(int64_t timestamp, AVRational timeBase) {
    if (timestamp == AV_NOPTS_VALUE)
        return std::nan("");
    return double(timestamp) * av_q2d(timeBase);
}

const AVStream* firstStream(const AVFormatContext* context, AVMediaType type) {
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type == type && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

VideoTrackInfo videoTrackInfo(const AVFormatContext* context, const AVStream* stream) {
    const AVCodecParameters* parameters = stream->codecpar;
    VideoTrackInfo info;
    info.width = parameters->width;
    info.height = parameters->height;
    info.baseFrameRate = rateOf(stream->r_frame_rate);
    info.frameRate = rateOf(stream->avg_frame_rate);
    if (info.frameRate == 0)
        info.frameRate = info.baseFrameRate;
    info.frameCount = stream->nb_frames > 0 ? stream->nb_frames : -1;
    info.duration = streamDuration(context, stream);
    info.codec = QString::fromLatin1(avcodec_get_name(parameters->codec_id));
    if (const char* profile = avcodec_profile_name(parameters->codec_id, parameters->profile))
        info.profile = QString::fromLatin1(profile);
    return info;
}

AudioTrackInfo audioTrackInfo(const AVFormatContext* context, const AVStream* stream) {
    AudioTrackInfo info;
    info.sampleRate = stream->codecpar->sample_rate;
    info.channels = stream->codecpar->ch_layout.nb_channels;
    info.duration = streamDuration(context, stream);
    info.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    return info;
}


} // namespace qv::ffmpeg

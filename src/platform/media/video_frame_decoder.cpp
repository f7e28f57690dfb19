#include "platform/media/video_frame_decoder.h"

#include "base/logging.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace qv {
namespace {


YuvMatrix matrixOf(AVColorSpace space) {
    switch (space) {
    case AVCOL_SPC_BT709: return YuvMatrix::bt709;
    case AVCOL_SPC_FCC: return YuvMatrix::fcc;
    case AVCOL_SPC_SMPTE240M: return YuvMatrix::smpte240m;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return YuvMatrix::bt2020;
    default: return YuvMatrix::bt601;
    }
}

bool isFullRange(const AVFrame* picture) {
    const auto format = AVPixelFormat(picture->format);
    return picture->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
           format == AV_PIX_FMT_YUVJ444P;
}

} // namespace

Expected<std::unique_ptr<VideoFrameDecoder>> VideoFrameDecoder::open(const QString& path, VideoPixelFormat outputFormat,
                                                                     int threads) {
    if (outputFormat != VideoPixelFormat::bgra && outputFormat != VideoPixelFormat::rgba &&
        outputFormat != VideoPixelFormat::i420)
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("Frames are read as BGRA, RGBA or I420 only"));
    auto format = ffmpeg::openInput(path);
    if (!format)
        return format.error();
    std::unique_ptr<VideoFrameDecoder> decoder(new VideoFrameDecoder);
    decoder->m_path = path;
    decoder->m_outputFormat = outputFormat;
    decoder->m_format = std::move(*format);
    decoder->m_stream = const_cast<AVStream*>(ffmpeg::firstStream(decoder->m_format.get(), AVMEDIA_TYPE_VIDEO));
    if (!decoder->m_stream)
        return mediaError(MediaErrorCode::noVideoTrack, QStringLiteral("No video track in %1").arg(path));
    for (unsigned i = 0; i < decoder->m_format->nb_streams; ++i)
        decoder->m_format->streams[i]->discard = AVDISCARD_ALL;
    decoder->m_stream->discard = AVDISCARD_DEFAULT;
    auto codec = ffmpeg::openDecoder(decoder->m_stream, threads);
    if (!codec)
        return codec.error();
    decoder->m_codec = std::move(*codec);
    decoder->m_packet = ffmpeg::makePacket();
    return decoder;
}

Expected<ffmpeg::FramePtr> VideoFrameDecoder::next() {
    if (!m_queued.empty()) {
        ffmpeg::FramePtr picture = std::move(m_queued.front());
        m_queued.pop_front();
        keepLastTaken(picture.get());
        return picture;
    }
    auto picture = decode();
    if (picture && *picture)
        keepLastTaken(picture->get());
    return picture;
}

Expected<std::optional<qint64>> VideoFrameDecoder::nextTime() {
    if (m_queued.empty()) {
        auto picture = decode();
        if (!picture)
            return picture.error();
        if (!*picture)
            return std::optional<qint64>();
        m_queued.push_back(std::move(*picture));
    }
    return std::optional<qint64>(timeOf(m_queued.front().get()));
}

void VideoFrameDecoder::keepLastTaken(const AVFrame* picture) {
    m_lastTaken.reset(av_frame_clone(picture));
}

bool VideoFrameDecoder::reachesByDecoding(qint64 targetNs, int64_t target) const {
    if (!m_lastTaken || m_inputEnded || targetNs < timeOf(m_lastTaken.get()))
        return false;
    // Decoding on costs less than seeking when the seek would land on a key frame at or before
    // the picture decoded last (it would decode the same pictures again).
    const int index = av_index_search_timestamp(m_stream, target, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry* keyFrame = index >= 0 ? avformat_index_get_entry(m_stream, index) : nullptr;
    if (!keyFrame)
        return false;
    const int64_t lastTaken = av_rescale_q(timeOf(m_lastTaken.get()), ffmpeg::nanoseconds, m_stream->time_base);
    return keyFrame->timestamp <= lastTaken;
}

Expected<ffmpeg::FramePtr> VideoFrameDecoder::decode() {
    ffmpeg::FramePtr picture = ffmpeg::makeFrame();
    while (true) {
        const int received = avcodec_receive_frame(m_codec.get(), picture.get());
        if (received == 0)
            return picture;
        if (received == AVERROR_EOF)
            return ffmpeg::FramePtr();
        if (received != AVERROR(EAGAIN))
            return ffmpeg::error(MediaErrorCode::decoderFailure, QStringLiteral("Cannot decode %1").arg(m_path), received);
        if (m_inputEnded)
            return ffmpeg::FramePtr();
        const int read = av_read_frame(m_format.get(), m_packet.get());
        if (read < 0) {
            if (read != AVERROR_EOF)
                QV_LOG_WARNING("Reading {} stopped early: {}", m_path, ffmpeg::errorText(read));
            m_inputEnded = true;
            avcodec_send_packet(m_codec.get(), nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream->index) {
            // A damaged packet costs its own picture only; the decoder resynchronises.
            if (const int sent = avcodec_send_packet(m_codec.get(), m_packet.get()); sent < 0 && sent != AVERROR(EAGAIN))
                QV_LOG_WARNING("Skipping a damaged video packet in {}: {}", m_path, ffmpeg::errorText(sent));
        }
        av_packet_unref(m_packet.get());
    }
}

Status VideoFrameDecoder::seek(double seconds) {
    const qint64 targetNs = llround(seconds * 1e9);
    const int64_t target = av_rescale_q(targetNs, ffmpeg::nanoseconds, m_stream->time_base);
    ffmpeg::FramePtr shown;
    if (reachesByDecoding(targetNs, target)) {
        // On from where decoding stands: the picture taken last is still on screen until a
        // later one is due.
        shown = std::move(m_lastTaken);
    } else {
        // The key frame at or before the target, else (a target before the first one) the nearest.
        if (Status moved = seekFile(INT64_MIN, target, target); !moved)
            if (moved = seekFile(INT64_MIN, target, INT64_MAX); !moved)
                return moved;
    }
    m_lastTaken.reset();

    while (true) {
        ffmpeg::FramePtr picture;
        if (!m_queued.empty()) {
            picture = std::move(m_queued.front());
            m_queued.pop_front();
        } else {
            auto decoded = decode();
            if (!decoded && !shown)
                return decoded.error();
            if (!decoded) {
                // A damaged stretch after the frame sought ends the track there, as reading on does.
                QV_LOG_WARNING("Decoding {} stopped early: {}", m_path, decoded.error().description());
                m_inputEnded = true;
                break;
            }
            picture = std::move(*decoded);
        }
        if (!picture)
            break;
        if (timeOf(picture.get()) > targetNs) {
            m_queued.push_front(std::move(picture));
            break;
        }
        shown = std::move(picture);
    }
    if (shown)
        m_queued.push_front(std::move(shown));
    return {};
}

Status VideoFrameDecoder::seekToKeyFrame(double seconds) {
    const int64_t target = av_rescale_q(llround(seconds * 1e9), ffmpeg::nanoseconds, m_stream->time_base);
    if (Status moved = seekFile(target, target, INT64_MAX); !moved)
        if (moved = seekFile(INT64_MIN, target, INT64_MAX); !moved)
            return moved;
    m_lastTaken.reset();
    return {};
}

Status VideoFrameDecoder::seekFile(int64_t earliest, int64_t target, int64_t latest) {
    if (const int result = avformat_seek_file(m_format.get(), m_stream->index, earliest, target, latest, 0); result < 0)
        return ffmpeg::error(MediaErrorCode::decoderFailure, QStringLiteral("Cannot seek in %1").arg(m_path), result);
    avcodec_flush_buffers(m_codec.get());
    m_queued.clear();
    m_inputEnded = false;
    return {};
}

qint64 VideoFrameDecoder::timeOf(const AVFrame* picture) const {
    const int64_t pts = picture->best_effort_timestamp != AV_NOPTS_VALUE ? picture->best_effort_timestamp : picture->pts;
    return pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, m_stream->time_base, ffmpeg::nanoseconds);
}

Expected<VideoFrame> VideoFrameDecoder::convert(const AVFrame* picture, PixelBuffer pixels) {
    const auto format = AVPixelFormat(picture->format);
    if (m_outputFormat == VideoPixelFormat::i420 && (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P))
        if (std::optional<VideoFrame> held = holdPlanes(picture))
            return std::move(*held);
    VideoFrame frame;
    frame.format = m_outputFormat == VideoPixelFormat::i420 ? VideoPixelFormat::rgba : m_outputFormat;
    frame.width = picture->width;
    frame.height = picture->height;
    // libswscale's x86 converters to packed RGB work in blocks of 16 pixels: on rows of exactly
    // width * 4 bytes they either leave a row's last pixels unconverted or write its last block
    // past the row, and past the frame on the last row. Rows padded to whole blocks hold them.
    constexpr int rowAlignment = 16 * 4;
    frame.stride = FFALIGN(picture->width * 4, rowAlignment);
    frame.timeNs = timeOf(picture);
    frame.pixels = std::move(pixels);
    frame.pixels.resize(size_t(frame.stride) * size_t(frame.height));
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), picture->width, picture->height, format, frame.width,
                                        frame.height, ffmpeg::toAVPixelFormat(frame.format), SWS_BILINEAR, nullptr,
                                        nullptr, nullptr));
    if (!m_scaler)
        return mediaError(MediaErrorCode::decoderFailure, QStringLiteral("Cannot convert the pictures of %1").arg(m_path));
    ffmpeg::setYuvColorimetry(m_scaler.get(), matrixOf(picture->colorspace), isFullRange(picture));
    uint8_t* destination[] = {frame.pixels.data()};
    const int strides[] = {frame.stride};
    sws_scale(m_scaler.get(), picture->data, picture->linesize, 0, picture->height, destination, strides);
    return frame;
}

// None when the planes are not laid out as a VideoFrame states them (chroma rows of two
// strides, rows upwards) or the picture cannot be referenced.
std::optional<VideoFrame> VideoFrameDecoder::holdPlanes(const AVFrame* picture) const {
    if (picture->linesize[0] <= 0 || picture->linesize[1] <= 0 || picture->linesize[1] != picture->linesize[2])
        return std::nullopt;
    AVFrame* reference = av_frame_clone(picture);
    if (!reference)
        return std::nullopt;
    VideoFrame frame;
    frame.format = VideoPixelFormat::i420;
    frame.width = picture->width;
    frame.height = picture->height;
    frame.stride = picture->linesize[0];
    frame.chromaStride = picture->linesize[1];
    frame.yuvMatrix = matrixOf(picture->colorspace);
    frame.fullRange = isFullRange(picture);
    frame.timeNs = timeOf(picture);
    frame.decodedPlanes = {picture->data[0], picture->data[1], picture->data[2]};
    frame.decoded = std::shared_ptr<const void>(reference, [](const void* held) {
        AVFrame* released = static_cast<AVFrame*>(const_cast<void*>(held));
        av_frame_free(&released);
    });
    return frame;
}

} // namespace qv

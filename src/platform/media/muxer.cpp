#include "platform/media/muxer.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QFile>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace qv {
namespace {

const char* formatName(MediaContainer container) {
    return container == MediaContainer::m4a ? "ipod" : "mp4";
}

} // namespace

Muxer::~Muxer() {
    close();
}

Expected<std::unique_ptr<Muxer>> Muxer::create(const QString& path, const QString& name, MediaContainer container,
                                               bool fragmented) {
    std::unique_ptr<Muxer> muxer(new Muxer(path, name, fragmented));
    const QByteArray utf8Path = path.toUtf8();
    if (const int result = avformat_alloc_output_context2(&muxer->m_context, nullptr, formatName(container), utf8Path.constData());
        result < 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot create a writer for %1").arg(name),
                             result);
    if (const int result = avio_open(&muxer->m_context->pb, utf8Path.constData(), AVIO_FLAG_WRITE); result < 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot create %1").arg(name), result);
    return muxer;
}

Expected<int> Muxer::addStream(const AVCodecContext* encoder) {
    AVStream* stream = avformat_new_stream(m_context, nullptr);
    if (!stream)
        return mediaError(MediaErrorCode::writeFailed, QStringLiteral("Out of memory for a stream"));
    if (const int result = avcodec_parameters_from_context(stream->codecpar, encoder); result < 0)
        return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("Cannot describe the stream"), result);
    stream->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO)
        stream->avg_frame_rate = encoder->framerate;
    return stream->index;
}

Status Muxer::writeHeader() {
    AVDictionary* options = nullptr;
    if (m_fragmented) {
        av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov+delay_moov+default_base_moof", 0);
        // Cut at the first packet past the length: its time stamp gives the fragment's last
        // sample its true duration. A cut forced sooner must guess it, and a short guess moves
        // every later fragment earlier (a still screen's video shrank).
        av_dict_set_int(&options, "frag_duration", recordingFragmentDuration.count(), 0);
        av_dict_set(&options, "flush_packets", "1", 0);
    } else {
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    const int result = avformat_write_header(m_context, &options);
    av_dict_free(&options);
    if (result < 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot start %1").arg(m_name), result);
    return {};
}

Status Muxer::write(AVPacket* packet, int streamIndex, AVRational encoderTimeBase) {
    std::lock_guard lock(m_mutex);
    packet->stream_index = streamIndex;
    av_packet_rescale_ts(packet, encoderTimeBase, m_context->streams[streamIndex]->time_base);
    if (const int result = av_interleaved_write_frame(m_context, packet); result < 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot write to %1").arg(m_name), result);
    return {};
}

Status Muxer::finish() {
    std::lock_guard lock(m_mutex);
    int result = av_write_trailer(m_context);
    if (result >= 0 && m_context->pb->error < 0)
        result = m_context->pb->error;
    const int closeResult = avio_closep(&m_context->pb);
    if (result >= 0)
        result = closeResult;
    avformat_free_context(m_context);
    m_context = nullptr;
    if (result < 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot complete %1").arg(m_name), result);
    return syncFile(m_path, m_name);
}

void Muxer::close() {
    std::lock_guard lock(m_mutex);
    if (!m_context)
        return;
    avio_closep(&m_context->pb);
    avformat_free_context(m_context);
    m_context = nullptr;
}

Status syncFile(const QString& path, const QString& name) {
    const int descriptor = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || ::fsync(descriptor) != 0) {
        const int error = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        return ffmpeg::error(MediaErrorCode::writeFailed,
                             QStringLiteral("Cannot flush %1 to disk").arg(name.isEmpty() ? path : name), AVERROR(error));
    }
    ::close(descriptor);
    return {};
}

Status replaceFile(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot replace %1").arg(to), AVERROR(errno));
    return {};
}

} // namespace qv

#include "platform/media/media_probe.h"

#include "platform/media/ffmpeg_support.h"

namespace qv {

Expected<MediaInfo> MediaProbe::probe(const QString& path) {
    auto context = ffmpeg::openInput(path);
    if (!context)
        return context.error();
    const AVFormatContext* format = context->get();
    MediaInfo info;
    if (const AVStream* video = ffmpeg::firstStream(format, AVMEDIA_TYPE_VIDEO))
        info.video = ffmpeg::videoTrackInfo(format, video);
    if (const AVStream* audio = ffmpeg::firstStream(format, AVMEDIA_TYPE_AUDIO))
        info.audio = ffmpeg::audioTrackInfo(format, audio);
    if (!info.video && !info.audio)
        return mediaError(MediaErrorCode::unreadable, QStringLiteral("%1 holds neither video nor audio").arg(path));
    info.duration = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0.0;
    if (info.video)
        info.duration = std::max(info.duration, info.video->duration);
    if (info.audio)
        info.duration = std::max(info.duration, info.audio->duration);
    return info;
}

} // namespace qv

#include "platform/media/recording_file_finisher.h"

#include "base/logging.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/muxer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <vector>

namespace qv {
namespace {

struct BoxScan {
    bool exists = false;
    bool fragmented = false;
    bool hasIndex = false;   // a 'moov' box
    bool hasMedia = false;   // a box other than 'ftyp' and 'free'
    bool hasSamples = false; // a whole 'mdat' box with something in it
    qint64 completeEnd = 0;  // end of the last top-level box that is wholly in the file

    bool empty = false;

    // Fragments, or a header that never got its index: a recording killed early writes nothing
    // or only its file-type box. A file in which not even one whole box is found is no
    // recording of ours but a damaged file: it is left to the reader to report.
    bool unfinished() const { return exists && (empty || completeEnd > 0) && (fragmented || !hasIndex); }
};

struct BoxHeader {
    QByteArray type;
    qint64 size = 0;
    int headerSize = 8;
};

// Reads the box header at the file's current position; false at the end or on damage.
bool readBoxHeader(QFile& file, qint64 limit, BoxHeader& header) {
    const qint64 start = file.pos();
    const QByteArray bytes = file.read(8);
    if (bytes.size() < 8)
        return false;
    header.type = bytes.mid(4, 4);
    header.size = qFromBigEndian<quint32>(bytes.constData());
    header.headerSize = 8;
    if (header.size == 1) {
        const QByteArray large = file.read(8);
        if (large.size() < 8)
            return false;
        header.size = qint64(qFromBigEndian<quint64>(large.constData()));
        header.headerSize = 16;
    } else if (header.size == 0) {
        header.size = limit - start;
    }
    return header.size >= header.headerSize && start + header.size <= limit;
}

bool containsBox(QFile& file, qint64 begin, qint64 end, const QByteArray& type) {
    for (qint64 position = begin; position < end;) {
        BoxHeader header;
        if (!file.seek(position) || !readBoxHeader(file, end, header))
            return false;
        if (header.type == type)
            return true;
        position += header.size;
    }
    return false;
}

BoxScan scanTopLevelBoxes(const QString& path) {
    BoxScan scan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return scan;
    scan.exists = true;
    const qint64 size = file.size();
    scan.empty = size == 0;
    while (scan.completeEnd < size) {
        BoxHeader header;
        if (!file.seek(scan.completeEnd) || !readBoxHeader(file, size, header))
            break;
        if (header.type == "moof")
            scan.fragmented = true;
        if (header.type == "moov") {
            scan.hasIndex = true;
            if (containsBox(file, scan.completeEnd + header.headerSize, scan.completeEnd + header.size, "mvex"))
                scan.fragmented = true;
        }
        if (header.type != "ftyp" && header.type != "free")
            scan.hasMedia = true;
        if (header.type == "mdat" && header.size > header.headerSize)
            scan.hasSamples = true;
        scan.completeEnd += header.size;
    }
    return scan;
}

QString finishingPath(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".%1.finishing").arg(info.fileName()));
}

const char* outputFormatOf(const AVFormatContext* input) {
    const AVDictionaryEntry* brand = av_dict_get(input->metadata, "major_brand", nullptr, 0);
    return brand && QByteArray(brand->value).startsWith("M4A") ? "ipod" : "mp4";
}

struct OutputContextDeleter {
    void operator()(AVFormatContext* context) const {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;

// Copies the audio and video packets of `input` that lie before `readableEnd` into `workPath`.
Status remux(AVFormatContext* input, qint64 readableEnd, const QString& workPath) {
    AVFormatContext* raw = nullptr;
    const QByteArray utf8Path = workPath.toUtf8();
    if (const int result = avformat_alloc_output_context2(&raw, nullptr, outputFormatOf(input), utf8Path.constData()); result < 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot create %1").arg(workPath), result);
    OutputContextPtr output(raw);
    std::vector<int> streamMap(input->nb_streams, -1);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* source = input->streams[i];
        const AVMediaType type = source->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO)
            continue;
        AVStream* stream = avformat_new_stream(output.get(), nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0)
            return mediaError(MediaErrorCode::writeFailed, QStringLiteral("Out of memory for a stream"));
        stream->codecpar->codec_tag = 0;
        stream->time_base = source->time_base;
        streamMap[i] = stream->index;
    }
    if (const int result = avio_open(&output->pb, utf8Path.constData(), AVIO_FLAG_WRITE); result < 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot create %1").arg(workPath), result);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int headerResult = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (headerResult < 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot start %1").arg(workPath), headerResult);

    // The demuxer does not give the fragments' sample durations: each packet is held until the
    // next one of its stream gives its duration. The last video frame lasts to the end of its
    // stream (the fragments' own durations add up to it): a still screen's last frame is long,
    // and the frame-rate guess the demuxer gives would cut the video short. Other last packets
    // repeat the duration before.
    std::vector<ffmpeg::PacketPtr> held(input->nb_streams);
    std::vector<int64_t> lastDuration(input->nb_streams, 0);
    qint64 copied = 0;
    auto writeHeld = [&](size_t stream, bool last) -> Status {
        AVPacket* packet = held[stream].get();
        const AVStream* source = input->streams[stream];
        if (last && source->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && source->duration != AV_NOPTS_VALUE &&
            packet->dts != AV_NOPTS_VALUE && source->duration > packet->dts)
            packet->duration = source->duration - packet->dts;
        if (packet->duration <= 0)
            packet->duration = lastDuration[stream];
        lastDuration[stream] = packet->duration;
        const int target = streamMap[stream];
        av_packet_rescale_ts(packet, input->streams[stream]->time_base, output->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        const int result = av_interleaved_write_frame(output.get(), packet);
        held[stream].reset();
        if (result < 0)
            return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot write %1").arg(workPath), result);
        ++copied;
        return {};
    };
    // A read error ends the copy: what comes after a damaged spot cannot be trusted.
    for (ffmpeg::PacketPtr packet = ffmpeg::makePacket(); av_read_frame(input, packet.get()) >= 0; packet = ffmpeg::makePacket()) {
        const auto stream = size_t(packet->stream_index);
        const bool complete = packet->pos < 0 || packet->pos + packet->size <= readableEnd;
        if (streamMap[stream] < 0 || !complete)
            continue;
        if (held[stream]) {
            if (held[stream]->duration <= 0 && packet->dts != AV_NOPTS_VALUE && held[stream]->dts != AV_NOPTS_VALUE)
                held[stream]->duration = packet->dts - held[stream]->dts;
            if (Status written = writeHeld(stream, false); !written)
                return written;
        }
        held[stream] = std::move(packet);
    }
    for (size_t stream = 0; stream < held.size(); ++stream) {
        if (!held[stream])
            continue;
        if (Status written = writeHeld(stream, true); !written)
            return written;
    }
    if (copied == 0)
        return mediaError(MediaErrorCode::nothingWritten, QStringLiteral("No readable media in the recording"));
    int result = av_write_trailer(output.get());
    if (result >= 0 && output->pb->error < 0)
        result = output->pb->error;
    const int closeResult = avio_closep(&output->pb);
    if (result >= 0)
        result = closeResult;
    if (result < 0)
        return ffmpeg::error(MediaErrorCode::writeFailed, QStringLiteral("Cannot complete %1").arg(workPath), result);
    return syncFile(workPath);
}

} // namespace

bool RecordingFileFinisher::isUnfinished(const QString& path) {
    return scanTopLevelBoxes(path).unfinished();
}

bool RecordingFileFinisher::holdsSamples(const QString& path) {
    const BoxScan scan = scanTopLevelBoxes(path);
    return scan.hasSamples && (scan.hasIndex || scan.fragmented);
}

Status RecordingFileFinisher::finish(const QString& path) {
    const BoxScan scan = scanTopLevelBoxes(path);
    if (!scan.exists)
        return mediaError(MediaErrorCode::fileNotFound, QStringLiteral("No recording at %1").arg(path));
    if (!scan.unfinished())
        return {};
    if (!scan.hasMedia)
        return mediaError(MediaErrorCode::nothingWritten, QStringLiteral("The recording %1 holds no media").arg(path));
    auto input = ffmpeg::openInput(path);
    if (!input)
        return input.error();
    const QString workPath = finishingPath(path);
    Status result = remux(input->get(), scan.completeEnd, workPath);
    if (result)
        result = replaceFile(workPath, path);
    if (!result) {
        QFile::remove(workPath);
        return mediaError(MediaErrorCode(result.error().code),
                          QStringLiteral("Cannot finish the recording %1: %2").arg(path, result.error().message));
    }
    QV_LOG_INFO("Finished the recording {}", path);
    return {};
}

} // namespace qv

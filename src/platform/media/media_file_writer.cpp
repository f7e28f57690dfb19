#include "platform/media/media_file_writer.h"

#include "base/logging.h"
#include "platform/media/audio_stream_encoder.h"
#include "platform/media/muxer.h"
#include "platform/media/recording_file_finisher.h"
#include "platform/media/video_stream_encoder.h"

#include <QFile>
#include <QFileInfo>

namespace qv {
namespace {

Status validate(const MediaWriterSettings& settings) {
    if (settings.path.isEmpty())
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("A media writer needs a file path"));
    if (!settings.video && !settings.audio)
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("A media file needs a video or an audio stream"));
    if (settings.container == MediaContainer::m4a && settings.video)
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("An M4A file holds audio only"));
    if (settings.mode == WriterMode::crashSafe && QFileInfo::exists(settings.path))
        return mediaError(MediaErrorCode::writeFailed, QStringLiteral("%1 already exists").arg(settings.path));
    return {};
}

} // namespace

MediaFileWriter::MediaFileWriter(MediaWriterSettings settings) : m_settings(std::move(settings)) {}

MediaFileWriter::~MediaFileWriter() {
    abandon();
}

Expected<std::unique_ptr<MediaFileWriter>> MediaFileWriter::create(const MediaWriterSettings& settings) {
    ffmpeg::installLogBridge();
    if (Status valid = validate(settings); !valid)
        return valid.error();
    std::unique_ptr<MediaFileWriter> writer(new MediaFileWriter(settings));
    if (settings.video) {
        auto video = VideoStreamEncoder::create(*settings.video);
        if (!video)
            return video.error();
        writer->m_video = std::move(*video);
    }
    if (settings.audio) {
        auto audio = AudioStreamEncoder::create(*settings.audio);
        if (!audio)
            return audio.error();
        writer->m_audio = std::move(*audio);
    }
    // Direct mode writes a hidden work file beside the target and renames it over the target when
    // done; a crash-safe recording is written in place.
    if (settings.mode == WriterMode::direct) {
        auto workFile = WorkFile::create(settings.path);
        if (!workFile)
            return workFile.error();
        writer->m_workPath = workFile->path();
        writer->m_workFile = std::move(*workFile);
    } else {
        writer->m_workPath = settings.path;
    }
    auto muxer =
        Muxer::create(writer->m_workPath, settings.path, settings.container, settings.mode == WriterMode::crashSafe);
    if (!muxer)
        return muxer.error();
    writer->m_muxer = std::move(*muxer);
    Status started;
    if (writer->m_video) {
        auto index = writer->m_muxer->addStream(writer->m_video->context());
        if (!index)
            started = index.error();
        else
            writer->m_videoStream = *index;
    }
    if (started && writer->m_audio) {
        auto index = writer->m_muxer->addStream(writer->m_audio->context());
        if (!index)
            started = index.error();
        else
            writer->m_audioStream = *index;
    }
    if (started)
        started = writer->m_muxer->writeHeader();
    if (!started) {
        writer->closeAndDiscard(true);
        return started.error();
    }
    return writer;
}

void MediaFileWriter::startSession(qint64 originNs) {
    std::lock_guard lock(m_stateMutex);
    if (!m_originNs)
        m_originNs = originNs;
}

qint64 MediaFileWriter::sessionTimeOf(qint64 timeNs) {
    std::lock_guard lock(m_stateMutex);
    if (!m_originNs)
        m_originNs = timeNs;
    return timeNs - *m_originNs;
}

std::optional<Error> MediaFileWriter::failure() const {
    std::lock_guard lock(m_stateMutex);
    if (m_closed)
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("%1 is already closed").arg(m_settings.path));
    return m_failure;
}

Status MediaFileWriter::fail(const Error& error) {
    std::lock_guard lock(m_stateMutex);
    if (!m_failure) {
        m_failure = error;
        QV_LOG_ERROR("Writing {} failed: {}", m_settings.path, error.message);
    }
    return *m_failure;
}

// A sample the layer cannot take is the caller's mistake and leaves the file usable; any other
// error (encoder, disk) ends the writing.
Status MediaFileWriter::failUnlessCallerError(const Error& error) {
    if (mediaErrorCode(error) == MediaErrorCode::invalidArgument)
        return error;
    return fail(error);
}

Status MediaFileWriter::writeVideoFrame(const VideoFrameView& frame) {
    if (!m_settings.video)
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("%1 has no video stream").arg(m_settings.path));
    std::lock_guard lock(m_videoMutex);
    if (auto failed = failure())
        return *failed;
    const qint64 sessionTime = sessionTimeOf(frame.timeNs);
    bool written = false;
    if (sessionTime >= 0) {
        const PacketSink sink = [this](AVPacket* packet) { return m_muxer->write(packet, m_videoStream, m_video->timeBase()); };
        if (Status encoded = m_video->encode(frame, sessionTime, sink, written); !encoded)
            return failUnlessCallerError(encoded.error());
    }
    std::lock_guard stateLock(m_stateMutex);
    ++(written ? m_statistics.videoFramesWritten : m_statistics.videoFramesDropped);
    return {};
}

Status MediaFileWriter::writeAudio(const AudioBufferView& audio) {
    if (!m_settings.audio)
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("%1 has no audio stream").arg(m_settings.path));
    std::lock_guard lock(m_audioMutex);
    if (auto failed = failure())
        return *failed;
    const PacketSink sink = [this](AVPacket* packet) { return m_muxer->write(packet, m_audioStream, m_audio->timeBase()); };
    if (Status encoded = m_audio->write(audio, sessionTimeOf(audio.timeNs), sink); !encoded)
        return failUnlessCallerError(encoded.error());
    std::lock_guard stateLock(m_stateMutex);
    m_statistics.audioFramesWritten = m_audio->framesWritten();
    return {};
}

Status MediaFileWriter::finish() {
    std::scoped_lock lock(m_videoMutex, m_audioMutex);
    if (auto failed = failure()) {
        closeAndDiscard(false);
        return *failed;
    }
    Status result = drainEncoders();
    // Their memory (the video encoder's pictures, tens of megabytes) goes before the file is
    // completed, which needs memory of its own.
    m_video.reset();
    m_audio.reset();
    const bool wroteSomething = statistics().videoFramesWritten > 0 || statistics().audioFramesWritten > 0;
    if (result)
        result = m_muxer->finish();
    if (result && !wroteSomething)
        result = mediaError(MediaErrorCode::nothingWritten, QStringLiteral("Nothing was written to %1").arg(m_settings.path));
    if (result)
        result = m_settings.mode == WriterMode::crashSafe ? RecordingFileFinisher::finish(m_settings.path)
                                                          : replaceFile(m_workPath, m_settings.path);
    if (!result) {
        fail(result.error());
        closeAndDiscard(!wroteSomething);
        return result;
    }
    if (m_workFile)
        m_workFile->release();
    std::lock_guard stateLock(m_stateMutex);
    m_closed = true;
    return {};
}

Status MediaFileWriter::drainEncoders() {
    if (m_video) {
        const PacketSink sink = [this](AVPacket* packet) { return m_muxer->write(packet, m_videoStream, m_video->timeBase()); };
        if (Status flushed = m_video->flush(sink); !flushed)
            return flushed;
    }
    if (m_audio) {
        const PacketSink sink = [this](AVPacket* packet) { return m_muxer->write(packet, m_audioStream, m_audio->timeBase()); };
        if (Status flushed = m_audio->flush(sink); !flushed)
            return flushed;
        std::lock_guard stateLock(m_stateMutex);
        m_statistics.audioFramesWritten = m_audio->framesWritten();
    }
    return {};
}

void MediaFileWriter::abandon() {
    std::scoped_lock lock(m_videoMutex, m_audioMutex);
    {
        std::lock_guard stateLock(m_stateMutex);
        if (m_closed)
            return;
    }
    closeAndDiscard(false);
}

// Closes the file as it stands and deletes it unless it is a recording worth keeping: the
// hidden file of direct mode always goes, a crash-safe recording only when `emptyRecording`.
void MediaFileWriter::closeAndDiscard(bool emptyRecording) {
    if (m_muxer)
        m_muxer->close();
    if (!m_workPath.isEmpty() && (m_settings.mode == WriterMode::direct || emptyRecording))
        QFile::remove(m_workPath);
    if (m_workFile)
        m_workFile->release();
    std::lock_guard stateLock(m_stateMutex);
    m_closed = true;
}

WriterStatistics MediaFileWriter::statistics() const {
    std::lock_guard lock(m_stateMutex);
    return m_statistics;
}

} // namespace qv

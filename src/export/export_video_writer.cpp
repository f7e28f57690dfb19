#include "export/export_video_writer.h"

#include "base/decimal_text.h"
#include "base/logging.h"
#include "base/monotonic_clock.h"
#include "base/serial_queue.h"
#include "export/export_bit_rate.h"
#include "export/export_error.h"
#include "export/mixed_audio_reader.h"
#include "platform/media/rgb_to_yuv420.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qv {
namespace {

// Frames waiting for the encoder: enough to keep it busy while the next frame is rendered (the
// lanes hold frames of their own in flight).
constexpr size_t encoderQueueDepth = 2;
// Buffers: those of the waiting frames, and the last frame's, kept for repeats.
constexpr size_t frameBufferCount = encoderQueueDepth + 1;
constexpr int audioSampleRate = 44100;
constexpr int audioChannels = 2;
constexpr qint64 audioBitRate = 128000;
constexpr qint64 audioChunkFrames = 4096;

// x264 left to itself takes one and a half threads a core, each with a full-HD frame and its
// references in flight (about 20 MB a thread). An export's render lanes share those cores: five
// eighths of a thread a core encodes as fast and holds less than half the frames, as long as
// the look-ahead keeps the half a thread a core x264 would give it on its own (with fewer, a
// mostly still recording exported some 4 % slower).
int encoderThreads() {
    return std::max(2, QThread::idealThreadCount() * 5 / 8);
}

int lookaheadThreads() {
    return std::max(1, QThread::idealThreadCount() / 2);
}

QSize evenSize(QSize size) {
    return {size.width() & ~1, size.height() & ~1};
}

// The encoder's view of a queued frame: the planes Y, Cb, Cr back to back.
VideoFrameView viewOf(const std::vector<uint8_t>& pixels, QSize size, qint64 timeNs) {
    const QSize chroma = chromaSize420(size);
    const size_t lumaBytes = size_t(size.width()) * size_t(size.height());
    VideoFrameView view;
    view.format = VideoPixelFormat::i420;
    view.width = size.width();
    view.height = size.height();
    view.planes = {pixels.data(), pixels.data() + lumaBytes, pixels.data() + lumaBytes + size_t(chroma.width()) * size_t(chroma.height())};
    view.strides = {size.width(), chroma.width(), chroma.width()};
    view.timeNs = timeNs;
    view.yuvMatrix = YuvMatrix::bt709;
    return view;
}

// How the audio set-up ended.
enum class AudioSetup {
    noFiles,        // no recorded audio file at all
    nothingAudible, // every source muted, missing or empty
    failed,         // the mix could not be opened: the export goes on without audio
    mixed,
};

// What keeps the file from being written, as its user would put it: a folder removed meanwhile
// says so (the system's own words would name the hidden file, or only "no such file").
Error outputFileError(const QString& outputPath, const Error& error) {
    const QFileInfo target(outputPath);
    if (QFileInfo(target.absolutePath()).isDir())
        return error;
    return exportError(ExportErrorCode::outputFolderGone,
                       QStringLiteral("The folder %1 no longer exists, so %2 was not saved")
                           .arg(target.absolutePath(), target.fileName()));
}

} // namespace

ExportVideoWriter::ExportVideoWriter(ExportWriterSettings settings)
    : m_settings(std::move(settings)), m_size(evenSize(m_settings.size)), m_encodeJobs(encoderQueueDepth),
      m_freeBuffers(frameBufferCount) {}

ExportVideoWriter::~ExportVideoWriter() {
    if (m_isRecording)
        fail(exportError(ExportErrorCode::cancelled, QStringLiteral("The export writer was closed while writing")));
    m_processingQueue.reset();
    m_encodeQueue.reset();
    m_audioQueue.reset();
}

Expected<std::unique_ptr<ExportVideoWriter>> ExportVideoWriter::create(const ExportWriterSettings& settings) {
    std::unique_ptr<ExportVideoWriter> writer(new ExportVideoWriter(settings));
    const QSize size = writer->m_size;
    const double fps = settings.frameRate;
    if (size.width() < 2 || size.height() < 2 || !(fps > 0) || !std::isfinite(fps)) {
        QV_LOG_ERROR("Invalid size for video recording: width and height must be positive");
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("Cannot export %1 × %2 pixels at %3 fps")
                                                               .arg(settings.size.width())
                                                               .arg(settings.size.height())
                                                               .arg(fps));
    }
    // The writer's line keeps the name earlier logs gave it, so a search through old logs finds it.
    // Sizes print as the other decimals do ("1920.0"); the bit rate below is a whole number.
    QV_LOG_VERBOSE("Initializing VodurArivuDovoredi with size: ({}, {}), FPS: {}", decimalText(double(size.width())),
                   decimalText(double(size.height())), decimalText(fps));

    writer->m_bitRate = exportAverageBitRate(size.width(), size.height(), fps, settings.quality);

    // The mix is opened before the file, which is made with its audio track or without one; how
    // the audio was set up is logged last, once the video input is in place.
    AudioSetup audio = AudioSetup::nothingAudible;
    QString audioFailure;
    if (settings.audio.isEmpty()) {
        audio = settings.audio.hasRecordedAudio ? AudioSetup::nothingAudible : AudioSetup::noFiles;
    } else if (auto mixer = MixedAudioReader::open(settings.audio, audioSampleRate, audioChannels); !mixer) {
        audio = AudioSetup::failed;
        audioFailure = mixer.error().description();
    } else if (!(*mixer)->isEmpty() && (*mixer)->frameCount() > 0) {
        writer->m_audio = std::move(*mixer);
        audio = AudioSetup::mixed;
    }

    MediaWriterSettings file;
    file.path = settings.outputPath;
    file.container = MediaContainer::mp4;
    file.mode = WriterMode::direct;
    VideoEncoderSettings video;
    video.width = size.width();
    video.height = size.height();
    video.codec = VideoCodec::h264;
    video.profile = VideoProfile::high;
    video.preset = settings.preset;
    video.averageBitRate = writer->m_bitRate;
    video.frameRate = fps;
    video.timing = FrameTiming::constant;
    video.threads = encoderThreads();
    video.lookaheadThreads = lookaheadThreads();
    file.video = video;
    if (writer->m_audio)
        file.audio = AudioEncoderSettings{audioSampleRate, audioChannels, audioBitRate};
    auto created = MediaFileWriter::create(file);
    if (!created) {
        QV_LOG_ERROR("Failed to create asset writer: {}", created.error().description());
        return outputFileError(settings.outputPath, created.error());
    }
    QV_LOG_VERBOSE("AssetWriter created successfully");
    QV_LOG_VERBOSE("Video encoding settings:");
    QV_LOG_VERBOSE("Resolution: {}x{}", decimalText(double(size.width())), decimalText(double(size.height())));
    QV_LOG_VERBOSE("FPS: {}", decimalText(fps));
    QV_LOG_VERBOSE("Quality: {}", decimalText(settings.quality));
    QV_LOG_VERBOSE("Quality Multiplier: {}",
                   decimalText(qualityMultiplier(size.width(), size.height(), fps, settings.quality)));
    QV_LOG_VERBOSE("Target bitrate: {}", exportTargetBitRate(size.width(), size.height(), fps, settings.quality));
    QV_LOG_VERBOSE("Encoder: H.264");
    QV_LOG_VERBOSE("AssetWriterInput created");
    writer->m_file = std::move(*created);
    writer->m_file->startSession(0);

    // Sized by the first frame.
    QV_LOG_VERBOSE("PixelBuffer attributes: {{format: I420, width: {}, height: {}, buffers: {}}}", size.width(),
                   size.height(), frameBufferCount);
    for (size_t i = 0; i < frameBufferCount; ++i)
        writer->m_freeBuffers.push(std::vector<uint8_t>());
    QV_LOG_VERBOSE("pba created");
    QV_LOG_VERBOSE("Added input to writer");
    switch (audio) {
    case AudioSetup::noFiles:
        QV_LOG_ERROR("No audio files found to process");
        break;
    case AudioSetup::nothingAudible:
        QV_LOG_VERBOSE("No audio tracks added (all muted or no audio files)");
        break;
    case AudioSetup::failed:
        QV_LOG_ERROR("Failed to setup audio mixing: {}", audioFailure);
        break;
    case AudioSetup::mixed:
        QV_LOG_VERBOSE("Audio mixing setup completed successfully");
        QV_LOG_VERBOSE("Final mixed audio duration: {} seconds", decimalText(writer->m_audio->duration()));
        QV_LOG_VERBOSE("Timeline segments processed: {}", settings.timelineSegmentCount);
        break;
    }
    writer->m_encodeQueue = std::make_unique<SerialQueue>("quorvex.export.encode");
    writer->m_audioQueue = std::make_unique<SerialQueue>("quorvex.export.audio");
    writer->m_processingQueue = std::make_unique<SerialQueue>("quorvex.export.processing");
    return writer;
}

void ExportVideoWriter::startRecording(ExportFrameSource& source, Completion completion) {
    QV_LOG_VERBOSE("Starting recording...");
    if (auto failed = failure()) {
        QV_LOG_ERROR("Cannot start recording - AssetWriter failed: {}", failed->description());
        return;
    }
    if (m_started) {
        // The statuses a file writer reports: 1 while writing, 2 once completed.
        QV_LOG_ERROR("Cannot start recording - AssetWriter in wrong status: {}", m_isRecording ? 1 : 2);
        return;
    }
    m_started = true;
    m_isRecording = true;
    QV_LOG_VERBOSE("Recording session started");
    m_encodeQueue->async([this] { encodeFrames(); });
    if (m_audio) {
        QV_LOG_VERBOSE("Starting audio processing...");
        m_audioQueue->async([this] { feedAudio(); });
    } else {
        // The usual course without audible audio: the file gets a video track only.
        QV_LOG_ERROR("No audio inputs available for processing");
    }
    m_processingQueue->async([this, &source, completion = std::move(completion)] { pullFrames(source, completion); });
}

void ExportVideoWriter::pullFrames(ExportFrameSource& source, const Completion& completion) {
    while (m_isRecording && !failure()) {
        if (!source.renderNextFrame())
            break;
    }
    const Status result = endRecording();
    if (result)
        QV_LOG_VERBOSE("Recording finished");
    completion(result);
}

bool ExportVideoWriter::writeFrame(const PixelView& frame) {
    const VideoPixelFormat format = frame.order == PixelView::Order::rgba ? VideoPixelFormat::rgba : VideoPixelFormat::bgra;
    return handOver(frame.size, [&](const Yuv420Planes& target) {
        // Bands start at even rows, so each holds whole chroma rows.
        return forEachBand(frame, 0, m_size.height(), [&](const uchar* data, qsizetype stride, int top, int count) {
            const Yuv420Planes band{{target.planes[0] + qsizetype(top) * target.strides[0],
                                     target.planes[1] + qsizetype(top / 2) * target.strides[1],
                                     target.planes[2] + qsizetype(top / 2) * target.strides[2]},
                                    target.strides};
            convertRgbToYuv420(data, int(stride), format, m_size.width(), std::min(count, m_size.height() - top), band);
            return true;
        });
    });
}

bool ExportVideoWriter::writeFrame(const YuvFrameView& frame) {
    const QSize chroma = chromaSize420(m_size);
    return handOver(frame.size, [&](const Yuv420Planes& target) {
        for (size_t plane = 0; plane < 3; ++plane) {
            const QSize size = plane == 0 ? m_size : chroma;
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(target.planes[plane] + qsizetype(y) * target.strides[plane],
                            frame.planes[plane] + qsizetype(y) * frame.strides[plane], size_t(size.width()));
        }
        return true;
    });
}

bool ExportVideoWriter::writeRepeatedFrame() {
    if (!m_isRecording)
        return false;
    if (m_frameCount == 0) {
        fail(mediaError(MediaErrorCode::invalidArgument, QStringLiteral("No frame to repeat at the start of the export")));
        return false;
    }
    const double start = monotonicSeconds();
    if (!m_encodeJobs.push({{}, m_frameCount, true}))
        return false;
    ++m_frameCount;
    {
        std::lock_guard lock(m_mutex);
        ++m_statistics.framesRepeated;
    }
    noteWriteTimes(start);
    return true;
}

bool ExportVideoWriter::handOver(QSize size, const std::function<bool(const Yuv420Planes&)>& copy) {
    if (!m_isRecording)
        return false;
    const double start = monotonicSeconds();
    if (size != m_size && size != m_settings.size) {
        fail(mediaError(MediaErrorCode::invalidArgument, QStringLiteral("A rendered frame of %1 × %2 pixels does not fit "
                                                                        "the %3 × %4 export")
                                                             .arg(size.width())
                                                             .arg(size.height())
                                                             .arg(m_size.width())
                                                             .arg(m_size.height())));
        return false;
    }
    std::optional<std::vector<uint8_t>> buffer = m_freeBuffers.pop();  // waits while the encoder is busy
    const double waited = monotonicSeconds() - start;
    if (!buffer)
        return false;
    const QSize chroma = chromaSize420(m_size);
    const size_t lumaBytes = size_t(m_size.width()) * size_t(m_size.height());
    const size_t chromaBytes = size_t(chroma.width()) * size_t(chroma.height());
    buffer->resize(lumaBytes + 2 * chromaBytes);
    uint8_t* data = buffer->data();
    if (!copy({{data, data + lumaBytes, data + lumaBytes + chromaBytes}, {m_size.width(), chroma.width(), chroma.width()}})) {
        m_freeBuffers.push(std::move(*buffer));
        fail(mediaError(MediaErrorCode::invalidArgument, QStringLiteral("The rows of a rendered frame could not be read")));
        return false;
    }
    if (!m_encodeJobs.push({std::move(*buffer), m_frameCount}))
        return false;
    ++m_frameCount;
    {
        std::lock_guard lock(m_mutex);
        m_statistics.waitingForEncoderTime += waited;
    }
    noteWriteTimes(start);
    return true;
}

// The bookkeeping of one handed-over frame: its write time, the wait for it since the
// previous one, and a report every 100 frames.
void ExportVideoWriter::noteWriteTimes(double start) {
    const double end = monotonicSeconds();
    const double writeTime = end - start;
    const double wait = m_lastFrameSubmitTime > 0 ? start - m_lastFrameSubmitTime : -1;
    m_lastFrameSubmitTime = end;
    ExportWriterStatistics s;
    {
        std::lock_guard lock(m_mutex);
        ExportWriterStatistics& stats = m_statistics;
        stats.framesWritten = m_frameCount;
        stats.totalRecordingTime += writeTime;
        stats.maxRecordingTime = std::max(stats.maxRecordingTime, writeTime);
        stats.minRecordingTime = stats.framesWritten == 1 ? writeTime : std::min(stats.minRecordingTime, writeTime);
        if (wait >= 0) {
            stats.totalEncodingWaitTime += wait;
            stats.maxEncodingWaitTime = std::max(stats.maxEncodingWaitTime, wait);
            stats.minEncodingWaitTime = stats.framesWritten == 2 ? wait : std::min(stats.minEncodingWaitTime, wait);
        }
        s = stats;
    }
    if (wait >= 0)
        QV_LOG_VERBOSE("Encoding wait time: {:.4f}s", wait);
    if (m_frameCount % 100 != 0)
        return;
    const double average = s.totalRecordingTime / double(s.framesWritten);
    QV_LOG_VERBOSE("性能统计 (录制):");
    QV_LOG_VERBOSE("  平均耗时: {:.4f}s", average);
    QV_LOG_VERBOSE("  最大耗时: {:.4f}s", s.maxRecordingTime);
    QV_LOG_VERBOSE("  最小耗时: {:.4f}s", s.minRecordingTime);
    QV_LOG_VERBOSE("  当前帧耗时: {:.4f}s", writeTime);
    QV_LOG_VERBOSE("  已录制帧数: {}", s.framesWritten);
    QV_LOG_VERBOSE("  实际帧率: {:.2f} fps", average > 0 ? 1.0 / average : 0.0);
    QV_LOG_VERBOSE("\n编码性能统计:");
    QV_LOG_VERBOSE("  平均编码等待时间: {:.4f}s", s.totalEncodingWaitTime / double(s.framesWritten));
    QV_LOG_VERBOSE("  最大编码等待时间: {:.4f}s", s.maxEncodingWaitTime);
    QV_LOG_VERBOSE("  最小编码等待时间: {:.4f}s", s.minEncodingWaitTime);
    QV_LOG_VERBOSE("  当前帧编码等待时间: {:.4f}s", std::max(wait, 0.0));
}

void ExportVideoWriter::encodeFrames() {
    std::optional<std::vector<uint8_t>> previous;  // the last new picture, for repeats
    while (std::optional<EncodeJob> job = m_encodeJobs.pop()) {
        if (failure()) {
            if (!job->repeat)
                m_freeBuffers.push(std::move(job->pixels));
            continue;
        }
        const double start = monotonicSeconds();
        const auto timeNs = qint64(std::llround(double(job->index) * 1e9 / m_settings.frameRate));
        const Status written = m_file->writeVideoFrame(viewOf(job->repeat ? *previous : job->pixels, m_size, timeNs));
        const double busy = monotonicSeconds() - start;
        if (!job->repeat) {
            if (previous)
                m_freeBuffers.push(std::move(*previous));
            previous = std::move(job->pixels);
        }
        if (!written) {
            fail(outputFileError(m_settings.outputPath, written.error()));
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            ++m_framesEncoded;
            m_statistics.framesEncoded = m_framesEncoded;
            m_statistics.encoderBusyTime += busy;
        }
        m_videoProgress.notify_all();
    }
}

// Feeds the mix in chunks that follow the encoded video (so the muxer's interleaving queue stays
// short and nothing is written past the video's end, which is known only once it has come) and
// stops where the video ends.
void ExportVideoWriter::feedAudio() {
    const double fps = m_settings.frameRate;
    while (true) {
        qint64 limit = std::numeric_limits<qint64>::max();
        {
            std::unique_lock lock(m_mutex);
            m_videoProgress.wait(lock, [&] {
                return m_failure || m_videoEnded ||
                       double(m_audio->position() + audioChunkFrames) / audioSampleRate <= double(m_framesEncoded) / fps;
            });
            if (m_failure)
                break;
            if (m_videoEnded)
                limit = qint64(std::llround(double(m_framesEncoded) / fps * audioSampleRate));
        }
        const qint64 frames = std::min(audioChunkFrames, limit - m_audio->position());
        if (frames <= 0)
            break;
        Expected<AudioSamples> samples = m_audio->read(frames);
        if (!samples) {
            fail(samples.error());
            break;
        }
        if (samples->empty()) {
            QV_LOG_VERBOSE("Audio processing completed");
            break;
        }
        if (Status written = m_file->writeAudio(samples->view()); !written) {
            fail(outputFileError(m_settings.outputPath, written.error()));
            break;
        }
    }
}

Status ExportVideoWriter::endRecording() {
    m_isRecording = false;
    m_encodeJobs.close();
    m_encodeQueue->sync([] {});
    {
        std::lock_guard lock(m_mutex);
        m_videoEnded = true;
    }
    m_videoProgress.notify_all();
    m_audioQueue->sync([] {});
    {
        std::lock_guard lock(m_mutex);
        m_statistics.audioFramesWritten = m_file->statistics().audioFramesWritten;
    }
    if (auto failed = failure()) {
        m_file->abandon();
        return *failed;
    }
    if (m_framesEncoded == 0) {
        m_file->abandon();
        return mediaError(MediaErrorCode::nothingWritten, QStringLiteral("No frame was written to %1").arg(m_settings.outputPath));
    }
    logFinalReport();
    if (Status finished = m_file->finish(); !finished) {
        fail(outputFileError(m_settings.outputPath, finished.error()));
        return *failure();
    }
    return {};
}

void ExportVideoWriter::logFinalReport() const {
    const ExportWriterStatistics s = statistics();
    if (s.framesWritten == 0)
        return;
    const double average = s.totalRecordingTime / double(s.framesWritten);
    QV_LOG_VERBOSE("\n最终性能统计:");
    QV_LOG_VERBOSE("------------------------");
    QV_LOG_VERBOSE("录制统计:");
    QV_LOG_VERBOSE("  平均耗时: {:.4f}s", average);
    QV_LOG_VERBOSE("  最大耗时: {:.4f}s", s.maxRecordingTime);
    QV_LOG_VERBOSE("  最小耗时: {:.4f}s", s.minRecordingTime);
    QV_LOG_VERBOSE("  总耗时: {:.2f}s", s.totalRecordingTime);
    QV_LOG_VERBOSE("  总帧数: {}", s.framesWritten);
    QV_LOG_VERBOSE("  平均帧率: {:.2f} fps", average > 0 ? 1.0 / average : 0.0);
    QV_LOG_VERBOSE("------------------------");
    QV_LOG_VERBOSE("编码统计:");
    QV_LOG_VERBOSE("  平均编码等待时间: {:.4f}s", s.totalEncodingWaitTime / double(s.framesWritten));
    QV_LOG_VERBOSE("  最大编码等待时间: {:.4f}s", s.maxEncodingWaitTime);
    QV_LOG_VERBOSE("  最小编码等待时间: {:.4f}s", s.minEncodingWaitTime);
    QV_LOG_VERBOSE("  总编码等待时间: {:.2f}s", s.totalEncodingWaitTime);
    QV_LOG_VERBOSE("------------------------");
}

void ExportVideoWriter::fail(const Error& error) {
    {
        std::lock_guard lock(m_mutex);
        if (m_failure)
            return;
        m_failure = error;
    }
    QV_LOG_ERROR("Export of {} failed: {}", m_settings.outputPath, error.description());
    m_freeBuffers.discard();
    m_encodeJobs.discard();
    m_videoProgress.notify_all();
}

std::optional<Error> ExportVideoWriter::failure() const {
    std::lock_guard lock(m_mutex);
    return m_failure;
}

ExportWriterStatistics ExportVideoWriter::statistics() const {
    std::lock_guard lock(m_mutex);
    return m_statistics;
}

} // namespace qv

#pragma once

#include "base/expected.h"
#include "export/audio_mix_plan.h"
#include "export/bounded_queue.h"
#include "platform/media/media_file_writer.h"
#include "render/frame_input.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv {

class MixedAudioReader;
class SerialQueue;
struct Yuv420Planes;

// The frame source of an ExportVideoWriter.
class ExportFrameSource {
public:
    virtual ~ExportFrameSource() = default;
    // Renders the next output frame and hands it, now or a few calls later, to writeFrame().
    // False at the end of the export; a source that fails calls fail() before returning false.
    virtual bool renderNextFrame() = 0;
};

struct ExportWriterSettings {
    QString outputPath;
    QSize size;              // odd sides are rounded down to even (4:2:0)
    double frameRate = 60;
    double quality = 0.7;    // the option's raw value, turned into a bit rate
    AudioMixPlan audio;      // no audio track when nothing of it can be played
    qsizetype timelineSegmentCount = 0; // the timeline's segments, skipped ones included, named in the log of a mix
    // x264 preset: "veryfast" and slower keep the stream High profile.
    QString preset = QStringLiteral("veryfast");
};

// Timings of one export's writing, in seconds of the monotonic clock.
struct ExportWriterStatistics {
    qint64 framesWritten = 0;       // frames appended (handed to the encoder)
    qint64 framesEncoded = 0;       // frames the encoder took
    qint64 framesRepeated = 0;      // of the frames written, those that were the previous picture again
    qint64 audioFramesWritten = 0;  // audio samples per channel, at 44.1 kHz
    double totalRecordingTime = 0;  // writeFrame() calls, hand-over included
    double maxRecordingTime = 0;
    double minRecordingTime = 0;
    double totalEncodingWaitTime = 0;  // between frames: waiting for the next rendered one
    double maxEncodingWaitTime = 0;
    double minEncodingWaitTime = 0;
    double encoderBusyTime = 0;      // converting and encoding on the encoder's thread
    double waitingForEncoderTime = 0;  // writeFrame() blocked because the encoder was busy
};

// Writes an export file: H.264 High profile at the bit rate of the chosen quality, and AAC
// (44.1 kHz stereo, 128 kbit/s) of the audio plan, muxed as MPEG-4 whatever the extension.
// The file is written beside the target under a hidden name and renamed over it only once it
// is complete: a failed or cancelled export leaves an existing file untouched.
//
// Driving: startRecording() runs a pull loop on the queue "quorvex.export.processing" that asks
// the frame source for frames until it reports the end. Frames go through a short queue to an
// encoder thread ("quorvex.export.encode"); writeFrame() waits while that queue is full, so
// rendering follows the encoder's pace and no frame is dropped. The audio mix is fed on
// "quorvex.export.audio", following the encoded video, and cut where the video ends.
// Frame n is stamped n / frame rate: frames are written back to back. When the loop ends the
// file is finished (or abandoned after a failure) and the completion runs, on the processing
// queue, with the outcome.
class ExportVideoWriter {
public:
    using Completion = std::function<void(const Status& result)>;

    // Opens the encoders and creates the hidden work file. Fails for a size below 2 × 2 or a
    // rate that is not positive, and with the media layer's errors.
    static Expected<std::unique_ptr<ExportVideoWriter>> create(const ExportWriterSettings& settings);
    ~ExportVideoWriter();  // waits for its queues; an unfinished file is abandoned
    ExportVideoWriter(const ExportVideoWriter&) = delete;
    ExportVideoWriter& operator=(const ExportVideoWriter&) = delete;

    QSize targetSize() const { return m_size; }
    qint64 averageBitRate() const { return m_bitRate; }
    bool hasAudio() const { return m_audio != nullptr; }

    // Once per writer; the source must outlive the export.
    void startRecording(ExportFrameSource& source, Completion completion);

    // One frame of targetSize() (BGRA or RGBA, its pixels or its rows), top row first,
    // converted to the encoder's YUV 4:2:0 on the calling thread (so render lanes convert in
    // parallel and the encoder's thread only encodes) before the call returns. Waits while the
    // encoder is busy. False when the writer is not writing or has failed.
    bool writeFrame(const PixelView& frame);
    // The same for a frame already in the encoder's YUV 4:2:0 (BT.709, limited range), copied.
    bool writeFrame(const YuvFrameView& frame);
    // The previous frame's picture once more, neither converted nor copied; fails the export
    // when no frame has been written yet.
    bool writeRepeatedFrame();

    // Ends the export as a failure with `error` (the first error is kept): the loop stops at the
    // next frame and the file is abandoned. Any thread.
    void fail(const Error& error);
    std::optional<Error> failure() const;

    // Final after the completion has run.
    ExportWriterStatistics statistics() const;

private:
    explicit ExportVideoWriter(ExportWriterSettings settings);
    void pullFrames(ExportFrameSource& source, const Completion& completion);
    void encodeFrames();
    void feedAudio();
    Status endRecording();
    // Has `copy` fill a free buffer's YUV planes with a frame of `size` and queues it for the encoder.
    bool handOver(QSize size, const std::function<bool(const Yuv420Planes&)>& copy);
    void noteWriteTimes(double start);
    void logFinalReport() const;

    struct EncodeJob {
        std::vector<uint8_t> pixels;  // YUV 4:2:0, planes back to back; none for a repeat
        qint64 index = 0;
        bool repeat = false;  // the previous job's pixels again
    };

    ExportWriterSettings m_settings;
    QSize m_size;
    qint64 m_bitRate = 0;
    std::unique_ptr<MediaFileWriter> m_file;
    std::unique_ptr<MixedAudioReader> m_audio;

    BoundedQueue<EncodeJob> m_encodeJobs;
    BoundedQueue<std::vector<uint8_t>> m_freeBuffers;

    mutable std::mutex m_mutex;
    std::condition_variable m_videoProgress;
    std::optional<Error> m_failure;
    qint64 m_framesEncoded = 0;
    bool m_videoEnded = false;
    ExportWriterStatistics m_statistics;

    std::atomic<bool> m_isRecording = false;
    bool m_started = false;
    qint64 m_frameCount = 0;  // frames handed over (processing queue only)
    double m_lastFrameSubmitTime = 0;

    // Declared last: destroyed first, so their threads end before the state above goes.
    std::unique_ptr<SerialQueue> m_audioQueue;
    std::unique_ptr<SerialQueue> m_encodeQueue;
    std::unique_ptr<SerialQueue> m_processingQueue;
};

} // namespace qv

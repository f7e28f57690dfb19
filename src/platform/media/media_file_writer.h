#pragma once

#include "base/expected.h"
#include "platform/media/media_types.h"
#include "platform/media/work_file.h"

#include <QString>

#include <chrono>

#include <memory>
#include <mutex>
#include <optional>

namespace qv {

enum class VideoCodec { h264, hevc };

enum class VideoProfile { automatic, baseline, main, high };

enum class FrameTiming {
    variable,  // each frame keeps its own time stamp (screen and camera recordings)
    constant,  // stamps are snapped to the frame-rate grid (export)
};

// x264 "ultrafast" keeps a 1920x1080 recording at 60 frames per second real time on two cores
// (measured: about 80 frames per second of screen content, 65 of full-screen motion; "superfast"
// manages 60 and 40). Its streams are Constrained Baseline: an export that must be High profile
// asks for a slower preset ("veryfast" or slower) together with VideoProfile::high.
inline constexpr const char* realTimeVideoPreset = "ultrafast";

struct VideoEncoderSettings {
    int width = 0;   // rounded down to even (4:2:0); input frames are cropped or scaled to fit
    int height = 0;
    VideoCodec codec = VideoCodec::h264;                 // libx264 / libx265
    // The highest profile the stream may use (H.264 only: high, main, baseline); the preset
    // decides which tools it really uses, and the stream is labelled by them.
    VideoProfile profile = VideoProfile::automatic;
    QString preset = QString::fromLatin1(realTimeVideoPreset);  // x264/x265 speed preset
    qint64 averageBitRate = 0;                           // bits per second, held by VBV
    double frameRate = 60;                               // expected frames per second
    FrameTiming timing = FrameTiming::variable;
    int keyFrameInterval = 0;                            // most frames between key frames; 0 = two seconds
    int threads = 0;                                     // encoder threads; 0 = automatic
    int lookaheadThreads = 0;                            // x264's frame-type look-ahead; 0 = its choice for `threads`
    // Every frame leaves the encoder as it comes (no look-ahead, no reordering): a recording
    // killed on a still screen keeps its frames instead of those the encoder held back.
    bool lowLatency = false;
};

struct AudioEncoderSettings {
    int sampleRate = 44100;  // AAC (FFmpeg's native encoder)
    int channels = 2;
    qint64 bitRate = 96000;
};

enum class MediaContainer {
    mp4,  // MPEG-4 file ("mp4" brand)
    m4a,  // audio-only MPEG-4 file ("M4A " brand)
};

// A crash-safe file writes out its fragment at the first sample past this length: a killed
// recording loses at most this much plus one sample interval.
inline constexpr std::chrono::microseconds recordingFragmentDuration{50'000};

enum class WriterMode {
    // A regular file with its index at the front, written to a hidden file beside `path` and
    // renamed over `path` by finish(); `path` never holds a partial file. For exports.
    direct,
    // Fragmented MPEG-4 at `path` while writing, cut at recordingFragmentDuration, so a
    // process killed at any moment leaves a file playable up to its last fragment
    // (RecordingFileFinisher turns it into a regular file later). A fragment is cut only when a
    // later sample comes: a recorder that wants its last samples on disk keeps writing (a still
    // screen repeats its picture). finish() makes it a regular file with its index at the
    // front. For recordings.
    crashSafe,
};

struct MediaWriterSettings {
    QString path;
    MediaContainer container = MediaContainer::mp4;
    WriterMode mode = WriterMode::direct;
    std::optional<VideoEncoderSettings> video;
    std::optional<AudioEncoderSettings> audio;
};

struct WriterStatistics {
    qint64 videoFramesWritten = 0;
    qint64 videoFramesDropped = 0;  // stamped before the session start, or not after the previous frame
    qint64 audioFramesWritten = 0;  // samples per channel handed to the encoder, silence included
};

class VideoStreamEncoder;
class AudioStreamEncoder;
class Muxer;

// Encodes one media file: an H.264 (or HEVC) video stream and/or an AAC audio stream.
//
// Time: every sample carries a time stamp in nanoseconds. The session origin is the time that
// becomes 0 in the file: startSession() sets it, else the first sample of either stream does.
// Video frames before the origin are dropped, as are frames not later than the previous one;
// each written frame keeps its own stamp (variable frame timing). Audio is laid end to end;
// a buffer stamped more than 0.1 s after the end of the previous one is preceded by silence
// (a pause keeps its place in the time line), and one stamped earlier loses its overlap.
//
// Threads: writeVideoFrame() and writeAudio() may be called from two threads at once; the
// encoders run on the calling threads and one lock serialises the writes into the file.
// finish() and abandon() must not race with writes.
class MediaFileWriter {
public:
    ~MediaFileWriter();  // abandons an unfinished file
    MediaFileWriter(const MediaFileWriter&) = delete;
    MediaFileWriter& operator=(const MediaFileWriter&) = delete;

    // Opens the encoders and creates the file. Fails with invalidArgument for settings the
    // encoders cannot take, encoderFailure and writeFailed (or diskFull) otherwise.
    static Expected<std::unique_ptr<MediaFileWriter>> create(const MediaWriterSettings& settings);

    const QString& path() const { return m_settings.path; }

    // Fixes the time that becomes 0 in the file; ignored once the origin is set (by an earlier
    // call or by the first sample).
    void startSession(qint64 originNs);

    // Converts (libswscale) and encodes one frame; frames of another size are scaled. A frame
    // the writer cannot take fails with invalidArgument and changes nothing; any other error
    // (encoder, disk) is kept and returned by every later call.
    Status writeVideoFrame(const VideoFrameView& frame);

    // Resamples (libswresample) and encodes interleaved samples of any rate and channel count;
    // errors as for writeVideoFrame().
    Status writeAudio(const AudioBufferView& audio);

    // Drains the encoders and completes the file (see WriterMode). On failure the file at
    // `path` is left as it was: absent for direct mode, a recoverable fragmented file otherwise.
    Status finish();

    // Stops without completing: direct mode removes its hidden file, a crash-safe recording
    // stays at `path` as written so far (still recoverable).
    void abandon();

    WriterStatistics statistics() const;

private:
    explicit MediaFileWriter(MediaWriterSettings settings);
    qint64 sessionTimeOf(qint64 timeNs);
    std::optional<Error> failure() const;
    Status fail(const Error& error);
    Status failUnlessCallerError(const Error& error);
    Status drainEncoders();
    void closeAndDiscard(bool emptyRecording);

    MediaWriterSettings m_settings;
    QString m_workPath; // the file written; the target itself for a crash-safe recording
    std::optional<WorkFile> m_workFile; // direct mode's, held until it is renamed or removed
    std::unique_ptr<Muxer> m_muxer;
    std::unique_ptr<VideoStreamEncoder> m_video;
    std::unique_ptr<AudioStreamEncoder> m_audio;
    int m_videoStream = -1;
    int m_audioStream = -1;
    std::mutex m_videoMutex;
    std::mutex m_audioMutex;
    mutable std::mutex m_stateMutex;
    std::optional<qint64> m_originNs;
    std::optional<Error> m_failure;
    WriterStatistics m_statistics;
    bool m_closed = false;
};

} // namespace qv

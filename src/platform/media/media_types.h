#pragma once

#include "base/error.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Value types shared by the media writers and readers. Nothing here refers to FFmpeg: callers
// hand in their own pixel and sample memory and get plain buffers back.
namespace qv {

// Errors of the media layer carry the domain "Media" and one of these codes.
enum class MediaErrorCode {
    fileNotFound = 1,     // no file at the path
    unreadable = 2,       // not a media file, or damaged beyond reading
    noVideoTrack = 3,
    noAudioTrack = 4,
    invalidArgument = 5,  // a size, rate or format the layer cannot take
    encoderFailure = 6,   // an encoder refused to open or to take data
    decoderFailure = 7,
    writeFailed = 8,      // the file system refused a write, rename or removal
    diskFull = 9,         // the file system is out of space (or over a file-size limit)
    nothingWritten = 10,  // a file was finished without a single sample
    readOnly = 11,        // a write refused because the file system is mounted read-only
    accessDenied = 12,    // a write refused for want of permission
};

inline constexpr const char* mediaErrorDomain = "Media";

Error mediaError(MediaErrorCode code, const QString& message);
MediaErrorCode mediaErrorCode(const Error& error);

enum class VideoPixelFormat {
    bgra,     // 8-bit B, G, R, A in memory order (X11 and capture buffers)
    rgba,     // 8-bit R, G, B, A in memory order (OpenGL uploads and read-backs)
    yuyv422,  // packed 4:2:2, the usual V4L2 camera format
    nv12,     // planar Y + interleaved UV, 4:2:0
    i420,     // planar Y, U, V, 4:2:0
};

// The matrix of YUV pixels (limited range): cameras give BT.601, the export's GPU pass BT.709;
// decoded videos may carry any of these.
enum class YuvMatrix { bt601, bt709, bt2020, fcc, smpte240m };

// Pixels owned by the caller, valid for the duration of one call. Packed formats use plane 0
// only; nv12 uses planes 0-1, i420 planes 0-2. Strides are in bytes.
struct VideoFrameView {
    VideoPixelFormat format = VideoPixelFormat::bgra;
    int width = 0;
    int height = 0;
    std::array<const uint8_t*, 3> planes{};
    std::array<int, 3> strides{};
    qint64 timeNs = 0;  // presentation time on the recording's clock (or the export timeline)
    YuvMatrix yuvMatrix = YuvMatrix::bt601;  // YUV formats only

    static VideoFrameView packed(const uint8_t* data, int stride, int width, int height,
                                 VideoPixelFormat format, qint64 timeNs);
};

// An allocator that leaves new elements uninitialised: a decoded picture's bytes are all written
// by its converter, and zeroing 8 MB first for every frame of an export cost as much as a stage.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

using PixelBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// A decoded picture that owns its pixels: BGRA or RGBA rows of `stride` bytes, or i420: the Y
// plane's rows of `stride` bytes, then the U and the V plane's rows of `chromaStride` bytes,
// either in `pixels` or in the decoder's own picture, held as it was decoded.
struct VideoFrame {
    VideoPixelFormat format = VideoPixelFormat::bgra;
    int width = 0;
    int height = 0;
    int stride = 0;
    int chromaStride = 0;  // i420 only
    // i420 only: how its values become RGB.
    YuvMatrix yuvMatrix = YuvMatrix::bt601;
    bool fullRange = false;
    PixelBuffer pixels;
    // i420 only, in place of `pixels`: the decoder's picture (a full-HD one is megabytes; a
    // copy would cost as much again) and its planes.
    std::shared_ptr<const void> decoded;
    std::array<const uint8_t*, 3> decodedPlanes{};
    qint64 timeNs = 0;  // presentation time in the file, from its first frame's time line

    double timeSeconds() const { return double(timeNs) / 1e9; }
    const uint8_t* row(int y) const { return pixels.data() + qsizetype(y) * stride; }
    // i420: the Y, U and V planes; packed formats: the pixels in plane 0.
    std::array<const uint8_t*, 3> planes() const;
    VideoFrameView view() const;  // packed formats
};

enum class AudioSampleFormat {
    float32,  // interleaved 32-bit float, nominal range -1..1
    int16,    // interleaved signed 16-bit
};

// Interleaved samples owned by the caller, valid for the duration of one call.
struct AudioBufferView {
    const void* data = nullptr;
    qint64 frameCount = 0;  // samples per channel
    AudioSampleFormat format = AudioSampleFormat::float32;
    int sampleRate = 0;
    int channels = 0;
    qint64 timeNs = 0;  // time of the first sample on the recording's clock
};

// Interleaved float samples that own their memory.
struct AudioSamples {
    std::vector<float> samples;
    int sampleRate = 0;
    int channels = 0;
    qint64 timeNs = 0;  // time of the first sample in its file's time line

    qint64 frameCount() const { return channels > 0 ? qint64(samples.size()) / channels : 0; }
    double durationSeconds() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0; }
    bool empty() const { return samples.empty(); }
    AudioBufferView view() const;
};

} // namespace qv

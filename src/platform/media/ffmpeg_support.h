#pragma once

// Internal to the media layer: RAII owners and error helpers around the FFmpeg C API.
// Public headers never include this file.

#include "base/expected.h"
#include "platform/media/media_probe.h"
#include "platform/media/media_types.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <memory>

namespace qv::ffmpeg {

struct InputContextDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;

// Our timestamps' time base: CLOCK_MONOTONIC nanoseconds.
inline constexpr AVRational nanoseconds{1, 1000000000};

FramePtr makeFrame();
PacketPtr makePacket();

// FFmpeg's text for an AVERROR code.
QString errorText(int averror);

// "<what>: <FFmpeg's reason>", with ENOSPC and EFBIG reported as diskFull and a write refused by
// a read-only file system or for permission as readOnly or accessDenied; FFmpeg's reason is
// also the error's systemReason.
Error error(MediaErrorCode code, const QString& what, int averror);

// Routes FFmpeg's own log lines into ours (warnings and errors only); installed once.
void installLogBridge();

// Opens a media file for reading and reads its stream information.
Expected<InputContextPtr> openInput(const QString& path);

// The decoder of one stream, with `threads` threads (0: as many as suit the machine).
Expected<CodecContextPtr> openDecoder(const AVStream* stream, int threads = 0);

AVPixelFormat toAVPixelFormat(VideoPixelFormat format);

// libswscale's coefficients of a YUV matrix.
const int* yuvCoefficients(YuvMatrix matrix);
// A YUV-to-RGB scaler reads values of `matrix` in full or limited range and writes full-range RGB.
void setYuvColorimetry(SwsContext* scaler, YuvMatrix matrix, bool fullRange);

// The first stream of a kind, skipping cover pictures; null when there is none.
const AVStream* firstStream(const AVFormatContext* context, AVMediaType type);

VideoTrackInfo videoTrackInfo(const AVFormatContext* context, const AVStream* stream);
AudioTrackInfo audioTrackInfo(const AVFormatContext* context, const AVStream* stream);

// Seconds of a stream's time stamp; NaN when the stamp is unknown.
double seconds(int64_t timestamp, AVRational timeBase);

} // namespace qv::ffmpeg

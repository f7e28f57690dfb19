#pragma once

// Internal to the media layer: the audio half of a MediaFileWriter.

#include "base/expected.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/media_file_writer.h"
#include "platform/media/video_stream_encoder.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

#include <memory>
#include <optional>
#include <vector>

namespace qv {

class AudioStreamEncoder {
public:
    ~AudioStreamEncoder();
    static Expected<std::unique_ptr<AudioStreamEncoder>> create(const AudioEncoderSettings& settings);

    const AVCodecContext* context() const { return m_context.get(); }
    AVRational timeBase() const { return m_context->time_base; }
    qint64 framesWritten() const { return m_nextPts; }  // at the encoder's rate, silence included

    // Adds samples whose first one lies `sessionTimeNs` after the session origin; see
    // MediaFileWriter for how gaps and overlaps are resolved.
    Status write(const AudioBufferView& audio, qint64 sessionTimeNs, const PacketSink& sink);

    // Encodes what the resampler and the queue still hold, then drains the encoder.
    Status flush(const PacketSink& sink);

private:
    AudioStreamEncoder() = default;
    Status configureResampler(const AudioBufferView& audio);
    Status resample(const uint8_t* data, int frames, const PacketSink& sink);
    Status resampleSilence(qint64 frames, const PacketSink& sink);
    Status encodeQueued(bool includePartial, const PacketSink& sink);
    Status drain(const PacketSink& sink);

    ffmpeg::CodecContextPtr m_context;
    ffmpeg::ResamplerPtr m_resampler;
    AVAudioFifo* m_fifo = nullptr;
    ffmpeg::FramePtr m_frame;
    ffmpeg::PacketPtr m_packet;
    struct InputShape {
        AudioSampleFormat format;
        int sampleRate;
        int channels;
        bool operator==(const InputShape&) const = default;
    };
    std::optional<InputShape> m_input;
    qint64 m_nextInputNs = 0;  // session time the next sample should have
    int64_t m_nextPts = 0;     // in encoder samples
    std::vector<std::vector<float>> m_planes;  // resampler output, one plane per channel
};

} // namespace qv

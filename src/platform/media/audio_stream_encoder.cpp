#include "platform/media/audio_stream_encoder.h"

#include "base/monotonic_clock.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace qv {
namespace {

// Capture clocks jitter by a few tens of milliseconds; a larger jump is a real gap (a pause,
// a dropout) and is kept as silence, a larger step back is an overlap and is cut.
constexpr qint64 maxTimingDriftNs = 100'000'000;

AVSampleFormat toAVSampleFormat(AudioSampleFormat format) {
    return format == AudioSampleFormat::int16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
}

int bytesPerSample(AudioSampleFormat format) {
    return format == AudioSampleFormat::int16 ? 2 : 4;
}

bool supportsRate(const AVCodec* codec, int sampleRate) {
    if (!codec->supported_samplerates)
        return true;
    for (const int* rate = codec->supported_samplerates; *rate; ++rate) {
        if (*rate == sampleRate)
            return true;
    }
    return false;
}

Status validateInput(const AudioBufferView& audio) {
    if (!audio.data || audio.sampleRate <= 0 || audio.channels < 1 || audio.channels > 8)
        return mediaError(MediaErrorCode::invalidArgument,
                          QStringLiteral("Invalid audio buffer: %1 Hz, %2 channels").arg(audio.sampleRate).arg(audio.channels));
    return {};
}

} // namespace

AudioStreamEncoder::~AudioStreamEncoder() {
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
}

Expected<std::unique_ptr<AudioStreamEncoder>> AudioStreamEncoder::create(const AudioEncoderSettings& settings) {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return mediaError(MediaErrorCode::encoderFailure, QStringLiteral("The AAC encoder is not available"));
    if (settings.channels < 1 || settings.channels > 8 || !supportsRate(codec, settings.sampleRate) || settings.bitRate <= 0)
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("Cannot encode AAC at %1 Hz, %2 channels, %3 bit/s")
                                                               .arg(settings.sampleRate)
                                                               .arg(settings.channels)
                                                               .arg(settings.bitRate));
    std::unique_ptr<AudioStreamEncoder> encoder(new AudioStreamEncoder);
    encoder->m_context.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = encoder->m_context.get();
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = settings.sampleRate;
    av_channel_layout_default(&context->ch_layout, settings.channels);
    context->bit_rate = settings.bitRate;
    context->time_base = AVRational{1, settings.sampleRate};
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int result = avcodec_open2(context, codec, nullptr); result < 0)
        return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("Cannot open the AAC encoder"), result);

    encoder->m_fifo = av_audio_fifo_alloc(context->sample_fmt, settings.channels, context->frame_size * 4);
    encoder->m_packet = ffmpeg::makePacket();
    encoder->m_frame = ffmpeg::makeFrame();
    AVFrame* frame = encoder->m_frame.get();
    frame->format = context->sample_fmt;
    frame->sample_rate = context->sample_rate;
    frame->nb_samples = context->frame_size;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    if (!encoder->m_fifo || av_frame_get_buffer(frame, 0) < 0)
        return mediaError(MediaErrorCode::encoderFailure, QStringLiteral("Out of memory for the audio encoder"));
    encoder->m_planes.resize(size_t(settings.channels));
    return encoder;
}

Status AudioStreamEncoder::write(const AudioBufferView& audio, qint64 sessionTimeNs, const PacketSink& sink) {
    if (audio.frameCount <= 0)
        return {};
    if (Status valid = validateInput(audio); !valid)
        return valid;
    if (m_input != InputShape{audio.format, audio.sampleRate, audio.channels}) {
        if (Status configured = configureResampler(audio); !configured)
            return configured;
    }
    const qint64 drift = sessionTimeNs - m_nextInputNs;
    qint64 skipped = 0;
    if (drift > maxTimingDriftNs) {
        if (Status filled = resampleSilence(drift * audio.sampleRate / nanosecondsPerSecond, sink); !filled)
            return filled;
        m_nextInputNs = sessionTimeNs;
    } else if (drift < -maxTimingDriftNs) {
        skipped = std::min(audio.frameCount, -drift * audio.sampleRate / nanosecondsPerSecond);
    }
    const qint64 frames = audio.frameCount - skipped;
    const auto* data = static_cast<const uint8_t*>(audio.data) + skipped * audio.channels * bytesPerSample(audio.format);
    for (qint64 done = 0; done < frames;) {
        const int chunk = int(std::min<qint64>(frames - done, audio.sampleRate));
        if (Status resampled = resample(data + done * audio.channels * bytesPerSample(audio.format), chunk, sink); !resampled)
            return resampled;
        done += chunk;
    }
    m_nextInputNs += frames * nanosecondsPerSecond / audio.sampleRate;
    return {};
}

Status AudioStreamEncoder::configureResampler(const AudioBufferView& audio) {
    if (m_resampler) {
        // What the old resampler still holds belongs before the new samples.
        if (Status drained = resample(nullptr, 0, {}); !drained)
            return drained;
    }
    AVChannelLayout inputLayout;
    av_channel_layout_default(&inputLayout, audio.channels);
    SwrContext* resampler = nullptr;
    int result = swr_alloc_set_opts2(&resampler, &m_context->ch_layout, m_context->sample_fmt, m_context->sample_rate,
                                     &inputLayout, toAVSampleFormat(audio.format), audio.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    m_resampler.reset(resampler);
    if (result >= 0)
        result = swr_init(resampler);
    if (result < 0) {
        m_input.reset();
        return ffmpeg::error(MediaErrorCode::invalidArgument, QStringLiteral("Cannot resample this audio"), result);
    }
    m_input = InputShape{audio.format, audio.sampleRate, audio.channels};
    return {};
}

// Converts `frames` input frames (null data drains the resampler) into the queue and encodes
// every whole encoder frame; a null sink only queues.
Status AudioStreamEncoder::resample(const uint8_t* data, int frames, const PacketSink& sink) {
    const int capacity = swr_get_out_samples(m_resampler.get(), frames);
    if (capacity < 0)
        return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("The audio resampler failed"), capacity);
    std::vector<uint8_t*> planes;
    for (auto& plane : m_planes) {
        plane.resize(size_t(std::max(capacity, 1)));
        planes.push_back(reinterpret_cast<uint8_t*>(plane.data()));
    }
    const uint8_t* input[] = {data};
    const int converted = swr_convert(m_resampler.get(), planes.data(), capacity, data ? input : nullptr, frames);
    if (converted < 0)
        return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("The audio resampler failed"), converted);
    if (converted > 0 && av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(planes.data()), converted) < converted)
        return mediaError(MediaErrorCode::encoderFailure, QStringLiteral("Out of memory for queued audio"));
    return sink ? encodeQueued(false, sink) : Status{};
}

Status AudioStreamEncoder::resampleSilence(qint64 frames, const PacketSink& sink) {
    const int bytesPerFrame = m_input->channels * bytesPerSample(m_input->format);
    const std::vector<uint8_t> silence(size_t(m_input->sampleRate) * size_t(bytesPerFrame), 0);
    for (qint64 done = 0; done < frames;) {
        const int chunk = int(std::min<qint64>(frames - done, m_input->sampleRate));
        if (Status resampled = resample(silence.data(), chunk, sink); !resampled)
            return resampled;
        done += chunk;
    }
    return {};
}

Status AudioStreamEncoder::encodeQueued(bool includePartial, const PacketSink& sink) {
    AVFrame* frame = m_frame.get();
    while (av_audio_fifo_size(m_fifo) >= m_context->frame_size || (includePartial && av_audio_fifo_size(m_fifo) > 0)) {
        if (const int result = av_frame_make_writable(frame); result < 0)
            return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("Out of memory for audio"), result);
        frame->nb_samples = std::min(av_audio_fifo_size(m_fifo), m_context->frame_size);
        av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(frame->data), frame->nb_samples);
        frame->pts = m_nextPts;
        m_nextPts += frame->nb_samples;
        if (const int result = avcodec_send_frame(m_context.get(), frame); result < 0)
            return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("The AAC encoder refused audio"), result);
        if (Status drained = drain(sink); !drained)
            return drained;
    }
    return {};
}

Status AudioStreamEncoder::flush(const PacketSink& sink) {
    if (m_resampler) {
        if (Status drained = resample(nullptr, 0, {}); !drained)
            return drained;
    }
    if (Status encoded = encodeQueued(true, sink); !encoded)
        return encoded;
    if (const int result = avcodec_send_frame(m_context.get(), nullptr); result < 0 && result != AVERROR_EOF)
        return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("Cannot drain the AAC encoder"), result);
    return drain(sink);
}

Status AudioStreamEncoder::drain(const PacketSink& sink) {
    while (true) {
        const int result = avcodec_receive_packet(m_context.get(), m_packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return {};
        if (result < 0)
            return ffmpeg::error(MediaErrorCode::encoderFailure, QStringLiteral("The AAC encoder failed"), result);
        Status written = sink(m_packet.get());
        av_packet_unref(m_packet.get());
        if (!written)
            return written;
    }
}

} // namespace qv

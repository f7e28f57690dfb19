#include "platform/media/audio_file_reader.h"

#include "base/logging.h"
#include "platform/media/ffmpeg_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qv {
namespace {

// Decoding restarts this far before a seek target, so the decoder's start-up transient falls
// into samples that are thrown away.
constexpr double seekPrerollSeconds = 0.2;

} // namespace

class AudioFileDecoder {
public:
    QString path;
    ffmpeg::InputContextPtr format;
    AVStream* stream = nullptr;
    ffmpeg::CodecContextPtr codec;
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    ffmpeg::FramePtr frame = ffmpeg::makeFrame();
    ffmpeg::ResamplerPtr resampler;
    int sampleRate = 0;
    int channels = 0;

    std::vector<float> buffered;  // interleaved, starting at sample `position`
    qint64 position = -1;         // file sample index (at sampleRate) of buffered[0]; -1 until known
    qint64 discardBefore = 0;     // samples before this index are dropped (seek target)
    bool inputEnded = false;
    bool ended = false;

    qint64 bufferedFrames() const { return qint64(buffered.size()) / channels; }

    Status fill();
    Status resampleInto(const AVFrame* input);
    Expected<bool> decodeFrame();
    void dropBeforeTarget();
};

// Decodes one more frame into the buffer; at the end drains the resampler and sets `ended`.
Status AudioFileDecoder::fill() {
    auto decoded = decodeFrame();
    if (!decoded)
        return decoded.error();
    if (*decoded) {
        if (position < 0) {
            const double start = ffmpeg::seconds(frame->best_effort_timestamp, stream->time_base);
            position = std::isnan(start) ? 0 : llround(start * sampleRate);
        }
        Status resampled = resampleInto(frame.get());
        av_frame_unref(frame.get());
        return resampled;
    }
    ended = true;
    return resampler ? resampleInto(nullptr) : Status{};
}

Expected<bool> AudioFileDecoder::decodeFrame() {
    while (true) {
        const int received = avcodec_receive_frame(codec.get(), frame.get());
        if (received == 0)
            return true;
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN))
            return ffmpeg::error(MediaErrorCode::decoderFailure, QStringLiteral("Cannot decode %1").arg(path), received);
        if (inputEnded)
            return false;
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            if (read != AVERROR_EOF)
                QV_LOG_WARNING("Reading {} stopped early: {}", path, ffmpeg::errorText(read));
            inputEnded = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (packet->stream_index == stream->index) {
            if (const int sent = avcodec_send_packet(codec.get(), packet.get()); sent < 0 && sent != AVERROR(EAGAIN))
                QV_LOG_WARNING("Skipping a damaged audio packet in {}: {}", path, ffmpeg::errorText(sent));
        }
        av_packet_unref(packet.get());
    }
}

// Appends the resampled `input` (null drains the resampler) to the buffer.
Status AudioFileDecoder::resampleInto(const AVFrame* input) {
    if (input && !resampler) {
        AVChannelLayout outputLayout;
        av_channel_layout_default(&outputLayout, channels);
        SwrContext* raw = nullptr;
        int result = swr_alloc_set_opts2(&raw, &outputLayout, AV_SAMPLE_FMT_FLT, sampleRate, const_cast<AVChannelLayout*>(&input->ch_layout),
                                         AVSampleFormat(input->format), input->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outputLayout);
        resampler.reset(raw);
        if (result >= 0)
            result = swr_init(raw);
        if (result < 0) {
            resampler.reset();
            return ffmpeg::error(MediaErrorCode::decoderFailure, QStringLiteral("Cannot resample the audio of %1").arg(path), result);
        }
    }
    const int capacity = swr_get_out_samples(resampler.get(), input ? input->nb_samples : 0);
    if (capacity <= 0)
        return {};
    const size_t start = buffered.size();
    buffered.resize(start + size_t(capacity) * size_t(channels));
    uint8_t* output[] = {reinterpret_cast<uint8_t*>(buffered.data() + start)};
    const int converted = swr_convert(resampler.get(), output, capacity, input ? const_cast<const uint8_t**>(input->extended_data) : nullptr,
                                      input ? input->nb_samples : 0);
    buffered.resize(start + size_t(std::max(converted, 0)) * size_t(channels));
    if (converted < 0)
        return ffmpeg::error(MediaErrorCode::decoderFailure, QStringLiteral("Cannot resample the audio of %1").arg(path), converted);
    return {};
}

void AudioFileDecoder::dropBeforeTarget() {
    if (position < 0 || position >= discardBefore)
        return;
    const qint64 drop = std::min(bufferedFrames(), discardBefore - position);
    buffered.erase(buffered.begin(), buffered.begin() + drop * channels);
    position += drop;
}

AudioFileReader::~AudioFileReader() = default;

Expected<std::unique_ptr<AudioFileReader>> AudioFileReader::open(const QString& path, int sampleRate, int channels) {
    if (sampleRate < 1000 || sampleRate > 384000 || channels < 1 || channels > 8)
        return mediaError(MediaErrorCode::invalidArgument,
                          QStringLiteral("Cannot decode audio to %1 Hz, %2 channels").arg(sampleRate).arg(channels));
    auto format = ffmpeg::openInput(path);
    if (!format)
        return format.error();
    auto decoder = std::make_unique<AudioFileDecoder>();
    decoder->path = path;
    decoder->format = std::move(*format);
    decoder->stream = const_cast<AVStream*>(ffmpeg::firstStream(decoder->format.get(), AVMEDIA_TYPE_AUDIO));
    if (!decoder->stream)
        return mediaError(MediaErrorCode::noAudioTrack, QStringLiteral("No audio track in %1").arg(path));
    for (unsigned i = 0; i < decoder->format->nb_streams; ++i)
        decoder->format->streams[i]->discard = AVDISCARD_ALL;
    decoder->stream->discard = AVDISCARD_DEFAULT;
    auto codec = ffmpeg::openDecoder(decoder->stream);
    if (!codec)
        return codec.error();
    decoder->codec = std::move(*codec);
    decoder->sampleRate = sampleRate;
    decoder->channels = channels;

    std::unique_ptr<AudioFileReader> reader(new AudioFileReader);
    reader->m_info = ffmpeg::audioTrackInfo(decoder->format.get(), decoder->stream);
    reader->m_decoder = std::move(decoder);
    reader->m_sampleRate = sampleRate;
    reader->m_channels = channels;
    return reader;
}

Expected<AudioSamples> AudioFileReader::read(qint64 maxFrames) {
    AudioFileDecoder& decoder = *m_decoder;
    while (!decoder.ended && (decoder.position < 0 || decoder.bufferedFrames() < maxFrames || decoder.position < decoder.discardBefore)) {
        if (Status filled = decoder.fill(); !filled)
            return filled.error();
        decoder.dropBeforeTarget();
    }
    AudioSamples samples;
    samples.sampleRate = m_sampleRate;
    samples.channels = m_channels;
    const qint64 frames = std::min(std::max<qint64>(maxFrames, 0), decoder.bufferedFrames());
    samples.timeNs = std::max<qint64>(decoder.position, 0) * 1'000'000'000 / m_sampleRate;
    samples.samples.assign(decoder.buffered.begin(), decoder.buffered.begin() + frames * m_channels);
    decoder.buffered.erase(decoder.buffered.begin(), decoder.buffered.begin() + frames * m_channels);
    decoder.position += frames;
    return samples;
}

Status AudioFileReader::seek(double seconds) {
    AudioFileDecoder& decoder = *m_decoder;
    const double restart = std::max(0.0, seconds - seekPrerollSeconds);
    const int64_t target = llround(restart / av_q2d(decoder.stream->time_base));
    int result = avformat_seek_file(decoder.format.get(), decoder.stream->index, INT64_MIN, target, target, 0);
    if (result < 0)
        result = avformat_seek_file(decoder.format.get(), decoder.stream->index, INT64_MIN, target, INT64_MAX, 0);
    if (result < 0)
        return ffmpeg::error(MediaErrorCode::decoderFailure, QStringLiteral("Cannot seek in %1").arg(decoder.path), result);
    avcodec_flush_buffers(decoder.codec.get());
    decoder.resampler.reset();
    decoder.buffered.clear();
    decoder.position = -1;
    decoder.discardBefore = llround(seconds * m_sampleRate);
    decoder.inputEnded = false;
    decoder.ended = false;
    return {};
}

Expected<AudioSamples> AudioFileReader::decode(const QString& path, int sampleRate, int channels, double start, double duration) {
    auto reader = open(path, sampleRate, channels);
    if (!reader)
        return reader.error();
    if (start > 0) {
        if (Status sought = (*reader)->seek(start); !sought)
            return sought.error();
    }
    const qint64 wanted = duration < 0 ? std::numeric_limits<qint64>::max() : llround(duration * sampleRate);
    AudioSamples result;
    result.sampleRate = sampleRate;
    result.channels = channels;
    for (qint64 got = 0; got < wanted;) {
        auto chunk = (*reader)->read(std::min<qint64>(wanted - got, sampleRate));
        if (!chunk)
            return chunk.error();
        if (chunk->empty())
            break;
        if (got == 0)
            result.timeNs = chunk->timeNs;
        result.samples.insert(result.samples.end(), chunk->samples.begin(), chunk->samples.end());
        got += chunk->frameCount();
    }
    return result;
}

} // namespace qv

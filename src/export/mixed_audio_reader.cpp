#include "export/mixed_audio_reader.h"

#include "base/logging.h"
#include "platform/media/audio_file_reader.h"
#include "platform/media/audio_mixing.h"
#include "platform/media/audio_tempo.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// Samples per channel decoded at a time.
constexpr qint64 decodeChunk = 4096;

qint64 framesOf(double seconds, int sampleRate) {
    return qint64(std::llround(seconds * sampleRate));
}

} // namespace

// The clips of one file on the mix's time line. Clips never overlap here: where a clip would
// start before the previous one ends (rounding, or a table out of order) the earlier one is cut.
// One clip at a time is open: its file position, its tempo filter and the samples it has made
// but not yet handed out.
class AudioTrackStream {
public:
    struct Span {
        qint64 start = 0;  // first output sample
        qint64 count = 0;  // output samples
        qint64 end() const { return start + count; }
    };

    AudioTrackStream(std::unique_ptr<AudioFileReader> reader, const AudioTrackPlan& plan)
        : m_reader(std::move(reader)), m_clips(plan.clips) {
        const int rate = m_reader->sampleRate();
        for (qsizetype i = 0; i < m_clips.size(); ++i) {
            Span span{framesOf(m_clips[i].placeAt, rate), framesOf(m_clips[i].outputDuration(), rate)};
            if (!m_spans.empty() && m_spans.back().end() > span.start)
                m_spans.back().count = std::max<qint64>(0, span.start - m_spans.back().start);
            m_spans.push_back(span);
        }
    }

    qint64 endFrame() const {
        qint64 end = 0;
        for (const Span& span : m_spans)
            end = std::max(end, span.end());
        return end;
    }

    qint64 heldFrames() const { return qint64(m_pending.size()) / m_reader->channels(); }

    void seek(qint64 position) {
        closeClip();
        m_clip = 0;
        while (m_clip < m_spans.size() && m_spans[m_clip].end() <= position)
            ++m_clip;
    }

    // Adds the samples of [position, position + frames) onto `destination`.
    Status mixInto(float* destination, qint64 position, qint64 frames) {
        const int channels = m_reader->channels();
        qint64 done = 0;
        while (done < frames) {
            const qint64 at = position + done;
            while (m_clip < m_spans.size() && m_spans[m_clip].end() <= at) {
                closeClip();
                ++m_clip;
            }
            if (m_clip >= m_spans.size())
                break;
            const Span& span = m_spans[m_clip];
            if (span.start > at) {  // silence before the clip
                done = std::min(frames, span.start - position);
                continue;
            }
            if (m_openClip != m_clip)
                if (Status opened = openClip(at - span.start); !opened)
                    return opened;
            const qint64 wanted = std::min(frames - done, span.end() - at);
            if (Status produced = produce(wanted); !produced)
                return produced;
            const qint64 available = std::min(wanted, pendingFrames());
            mixAudio(destination + done * channels, m_pending.data() + m_pendingOffset, available * channels,
                     m_clips[qsizetype(m_clip)].volume);
            consume(available);
            done += wanted;
        }
        return {};
    }

private:
    void closeClip() {
        m_openClip = noClip;
        m_tempo.reset();
        m_pending.clear();
        m_pendingOffset = 0;
    }

    // Opens the current clip `offset` output samples into it.
    Status openClip(qint64 offset) {
        closeClip();
        const AudioClip& clip = m_clips[qsizetype(m_clip)];
        const int rate = m_reader->sampleRate();
        const auto sourceOffset = qint64(std::llround(double(offset) * clip.speed));
        if (Status sought = m_reader->seek(clip.sourceStart + double(sourceOffset) / rate); !sought)
            return sought;
        if (clip.speed != 1.0) {
            auto tempo = AudioTempo::create(rate, m_reader->channels(), clip.speed);
            if (!tempo)
                return tempo.error();
            m_tempo = std::move(*tempo);
        }
        m_sourceLeft = std::max<qint64>(0, framesOf(clip.sourceDuration, rate) - sourceOffset);
        m_outputLeft = m_spans[m_clip].count - offset;
        m_tempoFinished = false;
        m_openClip = m_clip;
        return {};
    }

    qint64 pendingFrames() const {
        return qint64(m_pending.size() - m_pendingOffset) / m_reader->channels();
    }

    // Makes sure `frames` output samples of the open clip are pending: decoded and tempo-changed
    // while the clip's stretch of the file lasts, then silence up to the clip's length.
    Status produce(qint64 frames) {
        const int channels = m_reader->channels();
        while (pendingFrames() < frames && m_outputLeft > 0) {
            std::vector<float> made;
            if (m_sourceLeft > 0) {
                auto read = m_reader->read(std::min(decodeChunk, m_sourceLeft));
                if (!read)
                    return read.error();
                if (read->empty()) {
                    m_sourceLeft = 0;  // the file ends inside the clip
                    continue;
                }
                m_sourceLeft -= read->frameCount();
                if (m_tempo) {
                    auto changed = m_tempo->process(read->samples.data(), read->frameCount());
                    if (!changed)
                        return changed.error();
                    made = std::move(*changed);
                } else {
                    made = std::move(read->samples);
                }
            } else if (m_tempo && !m_tempoFinished) {
                auto rest = m_tempo->finish();
                if (!rest)
                    return rest.error();
                made = std::move(*rest);
                m_tempoFinished = true;
            } else {
                made.assign(size_t((frames - pendingFrames()) * channels), 0.0f);
            }
            append(made);
        }
        return {};
    }

    // Drops what has been handed out first, so only the remainder of the last read is moved.
    void append(const std::vector<float>& samples) {
        const qint64 frames = std::min<qint64>(qint64(samples.size()) / m_reader->channels(), m_outputLeft);
        m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(m_pendingOffset));
        m_pendingOffset = 0;
        m_pending.insert(m_pending.end(), samples.begin(), samples.begin() + frames * m_reader->channels());
        m_outputLeft -= frames;
    }

    void consume(qint64 frames) {
        m_pendingOffset += size_t(frames * m_reader->channels());
        if (m_pendingOffset == m_pending.size()) {
            m_pending.clear();
            m_pendingOffset = 0;
        }
    }

    static constexpr size_t noClip = size_t(-1);

    std::unique_ptr<AudioFileReader> m_reader;
    QList<AudioClip> m_clips;
    std::vector<Span> m_spans;
    size_t m_clip = 0;
    size_t m_openClip = noClip;
    std::unique_ptr<AudioTempo> m_tempo;
    bool m_tempoFinished = false;
    qint64 m_sourceLeft = 0;  // samples of the clip's stretch not yet read
    qint64 m_outputLeft = 0;  // output samples of the clip not yet made
    std::vector<float> m_pending;
    size_t m_pendingOffset = 0;
};

MixedAudioReader::MixedAudioReader(int sampleRate, int channels) : m_sampleRate(sampleRate), m_channels(channels) {}

MixedAudioReader::~MixedAudioReader() = default;

Expected<std::unique_ptr<MixedAudioReader>> MixedAudioReader::open(const AudioMixPlan& plan, int sampleRate,
                                                                    int channels) {
    if (sampleRate <= 0 || channels <= 0)
        return mediaError(MediaErrorCode::invalidArgument,
                          QStringLiteral("Cannot mix audio at %1 Hz with %2 channels").arg(sampleRate).arg(channels));
    std::unique_ptr<MixedAudioReader> mixer(new MixedAudioReader(sampleRate, channels));
    for (const AudioTrackPlan& track : plan.tracks) {
        auto reader = AudioFileReader::open(track.path, sampleRate, channels);
        if (!reader) {
            const MediaErrorCode code = mediaErrorCode(reader.error());
            if (code == MediaErrorCode::invalidArgument)
                return reader.error();
            // A file without sound is a recording's normal course; one that cannot be read is not.
            if (code != MediaErrorCode::noAudioTrack)
                QV_LOG_WARNING("Audio of {} left out of the mix: {}", track.path, reader.error().description());
            mixer->m_sourcesLeftOut.append(track.source);
            continue;
        }
        auto stream = std::make_unique<AudioTrackStream>(std::move(*reader), track);
        mixer->m_frameCount = std::max(mixer->m_frameCount, stream->endFrame());
        mixer->m_tracks.push_back(std::move(stream));
    }
    return mixer;
}

Expected<AudioSamples> MixedAudioReader::read(qint64 maxFrames) {
    AudioSamples samples;
    samples.sampleRate = m_sampleRate;
    samples.channels = m_channels;
    samples.timeNs = qint64(std::llround(double(m_position) * 1e9 / m_sampleRate));
    const qint64 frames = std::min(maxFrames, m_frameCount - m_position);
    if (frames <= 0)
        return samples;
    samples.samples.assign(size_t(frames * m_channels), 0.0f);
    for (const auto& track : m_tracks)
        if (Status mixed = track->mixInto(samples.samples.data(), m_position, frames); !mixed)
            return mixed.error();
    clampAudio(samples.samples.data(), frames * m_channels);
    m_position += frames;
    return samples;
}

qint64 MixedAudioReader::heldFrames() const {
    qint64 held = 0;
    for (const auto& track : m_tracks)
        held += track->heldFrames();
    return held;
}

void MixedAudioReader::seek(double seconds) {
    m_position = std::clamp<qint64>(framesOf(std::max(seconds, 0.0), m_sampleRate), 0, m_frameCount);
    for (const auto& track : m_tracks)
        track->seek(m_position);
}

} // namespace qv

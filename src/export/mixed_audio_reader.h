#pragma once

#include "base/expected.h"
#include "export/audio_mix_plan.h"
#include "platform/media/media_types.h"

#include <memory>
#include <vector>

namespace qv {

class AudioTrackStream;

// Plays an AudioMixPlan as one stream of interleaved float samples: each clip's stretch of its
// file is decoded, tempo-changed with its pitch kept (AudioTempo), scaled by its volume and
// added at its place; time outside every clip is silence. Nothing is rendered ahead: memory
// stays flat whatever the length. One thread at a time.
class MixedAudioReader {
public:
    ~MixedAudioReader();

    // Opens every track's file. A file without an audio track, or that cannot be read (logged),
    // is left out; the reader is then empty when no track is left. Fails only for a rate or
    // channel count the decoders cannot take.
    static Expected<std::unique_ptr<MixedAudioReader>> open(const AudioMixPlan& plan, int sampleRate = 44100,
                                                            int channels = 2);

    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    bool isEmpty() const { return m_tracks.empty(); }
    // The plan's sources whose file gave no sound, in the plan's order.
    const QList<AudioSource>& sourcesLeftOut() const { return m_sourcesLeftOut; }
    // Samples per channel from 0 to the end of the last clip of the tracks that opened.
    qint64 frameCount() const { return m_frameCount; }
    double duration() const { return double(m_frameCount) / m_sampleRate; }
    qint64 position() const { return m_position; }

    // Up to `maxFrames` samples per channel from the current position, stamped with their time
    // on the mix's time line; empty at the end. A decoding failure is returned.
    Expected<AudioSamples> read(qint64 maxFrames);

    // The next read starts at `seconds` (clamped to the mix).
    void seek(double seconds);

    // Samples per channel decoded and kept by the tracks, handed out or not: the memory in use,
    // at most a decode chunk and a read per track.
    qint64 heldFrames() const;

private:
    MixedAudioReader(int sampleRate, int channels);

    int m_sampleRate;
    int m_channels;
    std::vector<std::unique_ptr<AudioTrackStream>> m_tracks;
    QList<AudioSource> m_sourcesLeftOut;
    qint64 m_frameCount = 0;
    qint64 m_position = 0;
};

} // namespace qv

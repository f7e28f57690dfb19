#pragma once

#include "base/expected.h"
#include "platform/media/media_probe.h"
#include "platform/media/media_types.h"

#include <QString>

#include <memory>

namespace qv {

class AudioFileDecoder;

// Decodes the first audio track of a file into interleaved float samples at a chosen rate and
// channel count (libswresample), forward from the start or from a sample-exact seek. Sample
// times are those of the file's time line. One thread at a time.
class AudioFileReader {
public:
    ~AudioFileReader();

    // Fails with fileNotFound, unreadable, noAudioTrack or invalidArgument (rate or channels).
    static Expected<std::unique_ptr<AudioFileReader>> open(const QString& path, int sampleRate = 44100, int channels = 2);

    // Decodes [start, start + duration) seconds of a file in one go; a negative duration reads
    // to the end. Samples before the file's first one are not invented: the result starts at
    // the later of `start` and the first sample.
    static Expected<AudioSamples> decode(const QString& path, int sampleRate, int channels, double start = 0,
                                         double duration = -1);

    const AudioTrackInfo& info() const { return m_info; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }

    // Up to `maxFrames` samples per channel; empty at the end of the track. A damaged stretch
    // of the file ends the track early (logged).
    Expected<AudioSamples> read(qint64 maxFrames);

    // The next read starts exactly at `seconds`.
    Status seek(double seconds);

private:
    AudioFileReader() = default;

    std::unique_ptr<AudioFileDecoder> m_decoder;
    AudioTrackInfo m_info;
    int m_sampleRate = 0;
    int m_channels = 0;
};

} // namespace qv

#pragma once

#include "base/expected.h"
#include "platform/media/media_types.h"

#include <memory>
#include <vector>

namespace qv {

class AudioTempoGraph;

// Changes the tempo of interleaved float audio and keeps its pitch (libavfilter's atempo).
// A factor of 2 plays twice as fast, so 4 s of input become 2 s; factors outside 0.5-2 are
// reached by chaining stages (see stages()). One thread at a time.
class AudioTempo {
public:
    ~AudioTempo();

    // Fails with invalidArgument for a factor that is not positive and finite.
    static Expected<std::unique_ptr<AudioTempo>> create(int sampleRate, int channels, double factor);

    // Changes the tempo of a whole buffer.
    static Expected<AudioSamples> apply(const AudioSamples& input, double factor);

    // The atempo stages, each within 0.5-2, whose product is `factor`.
    static std::vector<double> stages(double factor);

    // Feeds `frames` samples per channel; returns what the filter has ready (possibly nothing).
    Expected<std::vector<float>> process(const float* samples, qint64 frames);

    // Ends the input and returns the rest, padded with silence or cut so that the whole output
    // lasts the input's duration divided by the factor (the filter itself is off by a few ms).
    Expected<std::vector<float>> finish();

private:
    AudioTempo() = default;
    Expected<std::vector<float>> push(const float* samples, qint64 frames);

    std::unique_ptr<AudioTempoGraph> m_graph;
    int m_sampleRate = 0;
    int m_channels = 0;
    double m_factor = 1;
    qint64 m_framesIn = 0;
    qint64 m_framesOut = 0;
};

} // namespace qv

#pragma once

#include "platform/audio/audio_source.h"

#include <span>

namespace qv {

// Loudness of a run of samples, linear, 0 for silence and 1 for full scale.
struct AudioLevel {
    // Root mean square over all samples of all channels (a full-scale sine reads 0.707, a
    // full-scale square 1).
    double rms = 0;
    // Largest absolute sample.
    double peak = 0;
};

// The measuring part of a level meter; what a meter shows over time (smoothing, publishing
// rate) is its owner's choice.
class AudioLevelMeter {
public:
    static AudioLevel measure(const AudioBuffer& buffer);
    static AudioLevel measure(std::span<const float> samples);
    // Where a linear level sits on a meter spanning −60 dBFS (0) to 0 dBFS (1), clamped.
    static double meterPosition(double level);
};

} // namespace qv

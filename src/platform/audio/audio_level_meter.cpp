#include "platform/audio/audio_level_meter.h"

#include <algorithm>
#include <cmath>

namespace qv {

AudioLevel AudioLevelMeter::measure(const AudioBuffer& buffer) {
    return measure(std::span<const float>(buffer.samples));
}

AudioLevel AudioLevelMeter::measure(std::span<const float> samples) {
    if (samples.empty())
        return {};
    double sumOfSquares = 0;
    double peak = 0;
    for (const float sample : samples) {
        sumOfSquares += double(sample) * double(sample);
        peak = std::max(peak, double(std::fabs(sample)));
    }
    return {std::sqrt(sumOfSquares / double(samples.size())), peak};
}

double AudioLevelMeter::meterPosition(double level) {
    if (level <= 0)
        return 0;
    const double decibels = 20 * std::log10(level);
    return std::clamp((decibels + 60) / 60, 0.0, 1.0);
}

} // namespace qv

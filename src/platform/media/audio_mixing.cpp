#include "platform/media/audio_mixing.h"

#include <algorithm>

namespace qv {

void mixAudio(float* destination, const float* source, qint64 count, float gain) {
    for (qint64 i = 0; i < count; ++i)
        destination[i] += source[i] * gain;
}

void clampAudio(float* samples, qint64 count) {
    for (qint64 i = 0; i < count; ++i)
        samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
}

} // namespace qv

#pragma once

#include <QtGlobal>

namespace qv {

// Adds `count` samples of `source`, scaled by `gain`, onto `destination` (interleaved buffers of
// one layout): the mix of several sources at their own volumes.
void mixAudio(float* destination, const float* source, qint64 count, float gain);

// Limits samples to -1..1, so a loud mix clips instead of wrapping or distorting the encoder.
void clampAudio(float* samples, qint64 count);

} // namespace qv

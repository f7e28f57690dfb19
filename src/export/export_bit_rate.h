#pragma once

#include <QtGlobal>

namespace qv {

// The average bit rate of an export. The quality multiplier scales the rate of a "full
// quality" stream, 0.1125 bits per pixel and frame (0.9 × frame rate / 8 per pixel):
//   quality 0.3: max(Q, 0.1)   quality 0.7: clamp(3Q, 0.4, 0.6)   any other value: 1.0
// with Q = 1 − log10(frameRate / 8 × sqrt(pixels)) / 5, so larger and faster outputs get a
// smaller share. Sizes below 600 count as 600; the result is at least 200,000 bit/s.
double qualityMultiplier(int width, int height, double frameRate, double quality);
qint64 exportAverageBitRate(int width, int height, double frameRate, double quality);

// The rate before the 200,000 bit/s floor (logged with the encoder settings).
qint64 exportTargetBitRate(int width, int height, double frameRate, double quality);

} // namespace qv

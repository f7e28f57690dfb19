#include "export/export_bit_rate.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

constexpr int minimumSide = 600;
constexpr qint64 minimumBitRate = 200000;

double pixelCount(int width, int height) {
    return double(std::max(width, minimumSide)) * double(std::max(height, minimumSide));
}

} // namespace

double qualityMultiplier(int width, int height, double frameRate, double quality) {
    const double motion = frameRate * 0.125;
    const double q = 1.0 - std::log10(motion * std::sqrt(pixelCount(width, height))) / 5.0;
    // Exact comparisons: the options hand over exactly these numbers.
    if (quality == 0.3)
        return std::max(q, 0.1);
    if (quality == 0.7)
        return std::max(std::min(3.0 * q, 0.6), 0.4);
    return 1.0;
}

qint64 exportTargetBitRate(int width, int height, double frameRate, double quality) {
    const double rate = pixelCount(width, height) * frameRate * 0.125 * 0.9 *
                        qualityMultiplier(width, height, frameRate, quality);
    return qint64(rate);
}

qint64 exportAverageBitRate(int width, int height, double frameRate, double quality) {
    return std::max(exportTargetBitRate(width, height, frameRate, quality), minimumBitRate);
}

} // namespace qv

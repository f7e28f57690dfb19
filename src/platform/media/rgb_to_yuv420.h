#pragma once

#include "platform/media/media_types.h"

#include <cstdint>

namespace qv {

// The three planes of a YUV 4:2:0 picture, chroma at half the width and height.
struct Yuv420Planes {
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
};

// Converts packed BGRA or RGBA (alpha ignored) to YUV 4:2:0 in BT.709 limited range, each
// chroma sample the mean of its 2×2 block: the screen recording's colour path, several times
// cheaper than the general scaler for a same-size conversion. `width` and `height` are even.
void convertRgbToYuv420(const uint8_t* pixels, int stride, VideoPixelFormat format, int width, int height,
                        const Yuv420Planes& output);

} // namespace qv

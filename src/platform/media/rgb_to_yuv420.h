#pragma once

#include "platform/media/media_types.h"

#include <array>
#include <cstdint>

namespace qv {

// The three planes of a YUV 4:2:0 picture, Y, Cb and Cr, with their row strides in bytes. The
// chroma planes take half the picture's width and height, rounded up.
struct Yuv420Planes {
    std::array<uint8_t*, 3> planes{};
    std::array<int, 3> strides{};
};

// Converts packed BGRA or RGBA (alpha ignored) of any size to YUV 4:2:0 in BT.709 limited range:
// the colour path of screen recordings and of export frames a software rasteriser rendered,
// several times cheaper than the general scaler. Chroma is sited where H.264 expects it by
// default (level with the left column of each 2 × 2 block, between its rows): filtered ¼ ½ ¼
// across and ½ ½ down, the edge columns and rows repeated, as the GPU's YUV pass does.
void convertRgbToYuv420(const uint8_t* pixels, int stride, VideoPixelFormat format, int width, int height,
                        const Yuv420Planes& output);

} // namespace qv

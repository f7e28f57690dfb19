#pragma once

#include "render/frame_input.h"

#include <QSize>

#include <array>
#include <cstdint>

namespace qv {

// Where a YUV 4:2:0 frame is written: planes Y, Cb, Cr with their row strides in bytes.
struct YuvFrameTarget {
    std::array<uint8_t*, 3> planes{};
    std::array<qsizetype, 3> strides{};
};

// Converts a BGRA or RGBA frame to BT.709 limited-range YUV 4:2:0 on the calling thread, the
// same conversion as the GPU's YUV pass (YuvConverter): chroma sited level with the left
// column and between rows, filtered ¼ ½ ¼ across and ½ ½ down, edges repeated. Converts
// `size` (at most the frame's size) from the frame's top-left corner; the chroma planes take
// half of it, rounded up. A software rasteriser spends less here than on another pass over
// every pixel.
void convertToYuv420(const PixelView& frame, QSize size, const YuvFrameTarget& target);

} // namespace qv

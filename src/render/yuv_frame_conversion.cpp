#include "render/yuv_frame_conversion.h"

#include <algorithm>

namespace qv {
namespace {

// BT.709 limited range in 16-bit fixed point: Y = 16 + 219/255 · (Kr R + Kg G + Kb B), Cb and
// Cr = 128 + 224/255 · (B − Y′) / 1.8556 and (R − Y′) / 1.5748 of the stored (sRGB) bytes.
constexpr int fixed(double value) {
    return value >= 0 ? int(value * 65536 + 0.5) : -int(-value * 65536 + 0.5);
}
constexpr double kr = 0.2126, kg = 0.7152, kb = 0.0722;
constexpr double lumaScale = 219.0 / 255.0;
constexpr double cbScale = 224.0 / 255.0 / 1.8556;
constexpr double crScale = 224.0 / 255.0 / 1.5748;
constexpr int yR = fixed(kr * lumaScale), yG = fixed(kg * lumaScale), yB = fixed(kb * lumaScale);
constexpr int cbR = fixed(-kr * cbScale), cbG = fixed(-kg * cbScale), cbB = fixed((1 - kb) * cbScale);
constexpr int crR = fixed((1 - kr) * crScale), crG = fixed(-kg * crScale), crB = fixed(-kb * crScale);

} // namespace

void convertToYuv420(const PixelView& frame, QSize size, const YuvFrameTarget& target) {
    const int width = std::min(size.width(), frame.size.width());
    const int height = std::min(size.height(), frame.size.height());
    if (width <= 0 || height <= 0 || !frame.data)
        return;
    // Byte offsets of red and blue in a pixel; green is always 1.
    const int red = frame.order == PixelView::Order::rgba ? 0 : 2;
    const int blue = 2 - red;

    for (int y = 0; y < height; ++y) {
        const uchar* row = frame.data + qsizetype(y) * frame.stride;
        uint8_t* out = target.planes[0] + qsizetype(y) * target.strides[0];
        for (int x = 0; x < width; ++x) {
            const uchar* p = row + x * 4;
            out[x] = uint8_t((yR * p[red] + yG * p[1] + yB * p[blue] + (16 << 16) + (1 << 15)) >> 16);
        }
    }

    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    for (int j = 0; j < chromaHeight; ++j) {
        const uchar* rows[] = {frame.data + qsizetype(2 * j) * frame.stride,
                               frame.data + qsizetype(std::min(2 * j + 1, height - 1)) * frame.stride};
        uint8_t* cb = target.planes[1] + qsizetype(j) * target.strides[1];
        uint8_t* cr = target.planes[2] + qsizetype(j) * target.strides[2];
        for (int i = 0; i < chromaWidth; ++i) {
            const int columns[] = {std::max(2 * i - 1, 0), 2 * i, std::min(2 * i + 1, width - 1)};
            constexpr int weights[] = {1, 2, 1};
            int r = 0, g = 0, b = 0;  // eight times the filtered value
            for (const uchar* row : rows)
                for (int k = 0; k < 3; ++k) {
                    const uchar* p = row + columns[k] * 4;
                    r += weights[k] * p[red];
                    g += weights[k] * p[1];
                    b += weights[k] * p[blue];
                }
            cb[i] = uint8_t((cbR * r + cbG * g + cbB * b + (128 << 19) + (1 << 18)) >> 19);
            cr[i] = uint8_t((crR * r + crG * g + crB * b + (128 << 19) + (1 << 18)) >> 19);
        }
    }
}

} // namespace qv

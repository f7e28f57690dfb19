#include "platform/media/rgb_to_yuv420.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

// BT.709 in limited range, 16-bit fixed point. The green weights are what is left over, so that
// grey maps exactly to neutral chroma and white to 235.
constexpr double kr = 0.2126;
constexpr double kb = 0.0722;
constexpr double lumaScale = 219.0 / 255.0 * 65536.0;
constexpr double chromaScale = 224.0 / 255.0 * 65536.0;

constexpr int fixed(double value) {
    return value < 0 ? -int(-value + 0.5) : int(value + 0.5);
}

constexpr int yR = fixed(kr * lumaScale);
constexpr int yB = fixed(kb * lumaScale);
constexpr int yG = fixed(lumaScale) - yR - yB;
constexpr int uR = fixed(-kr / (2 * (1 - kb)) * chromaScale);
constexpr int uB = fixed(0.5 * chromaScale);
constexpr int uG = -uR - uB;
constexpr int vR = fixed(0.5 * chromaScale);
constexpr int vB = fixed(-kb / (2 * (1 - kr)) * chromaScale);
constexpr int vG = -vR - vB;

// Offsets with rounding: luma from one pixel (shift 16), chroma from eight times the filtered
// pixel (shift 19). Both keep every sum positive, so the shifts round to nearest.
constexpr int lumaOffset = (16 << 16) + (1 << 15);
constexpr int chromaOffset = (128 << 19) + (1 << 18);

// A pixel read as one little-endian word, from any alignment.
inline uint32_t pixelAt(const uint8_t* row, int x) {
    uint32_t pixel;
    std::memcpy(&pixel, row + ptrdiff_t(x) * 4, sizeof pixel);
    return pixel;
}

// `RedShift` is 16 for BGRA, 0 for RGBA.
template <int RedShift>
inline void lumaRow(const uint8_t* __restrict source, uint8_t* __restrict luma, int width) {
    constexpr int blueShift = 16 - RedShift;
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = pixelAt(source, x);
        const int r = int((pixel >> RedShift) & 0xff);
        const int g = int((pixel >> 8) & 0xff);
        const int b = int((pixel >> blueShift) & 0xff);
        luma[x] = uint8_t((yR * r + yG * g + yB * b + lumaOffset) >> 16);
    }
}

// Cb and Cr of chroma sample `x` from columns `left`, 2x and `right` of two rows, weighted 1 2 1.
template <int RedShift>
inline void chromaSample(const uint8_t* __restrict top, const uint8_t* __restrict bottom, uint8_t* __restrict u,
                         uint8_t* __restrict v, int x, int left, int right) {
    const uint32_t pixels[] = {pixelAt(top, left), pixelAt(top, 2 * x), pixelAt(top, right),
                               pixelAt(bottom, left), pixelAt(bottom, 2 * x), pixelAt(bottom, right)};
    constexpr uint32_t weights[] = {1, 2, 1, 1, 2, 1};
    // Red and blue add up side by side in the halves of one word (eight bytes fit in 16 bits).
    uint32_t redBlue = 0, green = 0;
    for (int k = 0; k < 6; ++k) {
        redBlue += weights[k] * (pixels[k] & 0xff00ffu);
        green += weights[k] * ((pixels[k] >> 8) & 0xff);
    }
    const int r = int((redBlue >> RedShift) & 0xffff);
    const int g = int(green);
    const int b = int((redBlue >> (16 - RedShift)) & 0xffff);
    u[x] = uint8_t((uR * r + uG * g + uB * b + chromaOffset) >> 19);
    v[x] = uint8_t((vR * r + vG * g + vB * b + chromaOffset) >> 19);
}

template <int RedShift>
inline void chromaRow(const uint8_t* __restrict top, const uint8_t* __restrict bottom, uint8_t* __restrict u,
                      uint8_t* __restrict v, int width) {
    // Only the first sample and, at odd widths, the last have a neighbour column past the edge.
    chromaSample<RedShift>(top, bottom, u, v, 0, 0, std::min(1, width - 1));
    for (int x = 1; x < width / 2; ++x)
        chromaSample<RedShift>(top, bottom, u, v, x, 2 * x - 1, 2 * x + 1);
    if (const int last = width / 2; width % 2 == 1 && last > 0)
        chromaSample<RedShift>(top, bottom, u, v, last, 2 * last - 1, 2 * last);
}

template <int RedShift>
inline void convertRows(const uint8_t* pixels, int stride, int width, int height, const Yuv420Planes& output) {
    const auto [lumaPlane, uPlane, vPlane] = output.planes;
    const auto [lumaStride, uStride, vStride] = output.strides;
    for (int y = 0; y < height; y += 2) {
        const uint8_t* top = pixels + ptrdiff_t(y) * stride;
        // An odd height's last row pairs with itself.
        const uint8_t* bottom = y + 1 < height ? top + stride : top;
        uint8_t* lumaTop = lumaPlane + ptrdiff_t(y) * lumaStride;
        lumaRow<RedShift>(top, lumaTop, width);
        if (y + 1 < height)
            lumaRow<RedShift>(bottom, lumaTop + lumaStride, width);
        chromaRow<RedShift>(top, bottom, uPlane + ptrdiff_t(y / 2) * uStride, vPlane + ptrdiff_t(y / 2) * vStride, width);
    }
}

// One copy per instruction set; the loader picks the widest the processor has.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QV_VECTOR_CLONES
#endif

QV_VECTOR_CLONES void convertBgra(const uint8_t* pixels, int stride, int width, int height, const Yuv420Planes& output) {
    convertRows<16>(pixels, stride, width, height, output);
}

QV_VECTOR_CLONES void convertRgba(const uint8_t* pixels, int stride, int width, int height, const Yuv420Planes& output) {
    convertRows<0>(pixels, stride, width, height, output);
}

} // namespace

void convertRgbToYuv420(const uint8_t* pixels, int stride, VideoPixelFormat format, int width, int height,
                        const Yuv420Planes& output) {
    if (width <= 0 || height <= 0)
        return;
    if (format == VideoPixelFormat::rgba)
        convertRgba(pixels, stride, width, height, output);
    else
        convertBgra(pixels, stride, width, height, output);
}

} // namespace qv

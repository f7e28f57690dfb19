#include "platform/media/yuv_row_converter.h"

#include "platform/media/ffmpeg_support.h"

#include <algorithm>

extern "C" {
#include <libavutil/macros.h>
}

namespace qv {
namespace {

// Band shapes kept: a picture's full bands and its last, and one more for a picture of another size.
constexpr size_t keptScalers = 3;

} // namespace

struct YuvRowConverter::Scaler {
    int width = 0;
    int height = 0;
    YuvMatrix matrix = YuvMatrix::bt601;
    bool fullRange = false;
    ffmpeg::ScalerPtr context;
};

YuvRowConverter::YuvRowConverter() = default;
YuvRowConverter::~YuvRowConverter() = default;

YuvRowConverter::Rows YuvRowConverter::rows(const VideoFrame& picture, int top, int count) {
    if (picture.format != VideoPixelFormat::i420 || top < 0 || top % 2 != 0 || count <= 0 || top + count > picture.height)
        return {};
    auto scaler = std::find_if(m_scalers.begin(), m_scalers.end(), [&](const Scaler& s) {
        return s.width == picture.width && s.height == count && s.matrix == picture.yuvMatrix &&
               s.fullRange == picture.fullRange;
    });
    if (scaler == m_scalers.end()) {
        ffmpeg::ScalerPtr context(sws_getContext(picture.width, count, AV_PIX_FMT_YUV420P, picture.width, count,
                                                 AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!context)
            return {};
        ffmpeg::setYuvColorimetry(context.get(), picture.yuvMatrix, picture.fullRange);
        if (m_scalers.size() == keptScalers)
            m_scalers.erase(m_scalers.begin());
        m_scalers.push_back({picture.width, count, picture.yuvMatrix, picture.fullRange, std::move(context)});
        scaler = m_scalers.end() - 1;
    }
    // libswscale's converters to packed RGB write whole blocks of 16 pixels: rows padded to them.
    const qsizetype stride = FFALIGN(qsizetype(picture.width) * 4, 16 * 4);
    m_rows.resize(size_t(stride) * size_t(count));
    const std::array<const uint8_t*, 3> planes = picture.planes();
    const uint8_t* sources[] = {planes[0] + qsizetype(top) * picture.stride,
                                planes[1] + qsizetype(top / 2) * picture.chromaStride,
                                planes[2] + qsizetype(top / 2) * picture.chromaStride};
    const int sourceStrides[] = {picture.stride, picture.chromaStride, picture.chromaStride};
    uint8_t* destination[] = {m_rows.data()};
    const int destinationStrides[] = {int(stride)};
    sws_scale(scaler->context.get(), sources, sourceStrides, 0, count, destination, destinationStrides);
    return {m_rows.data(), stride};
}

} // namespace qv

#pragma once

#include "platform/media/media_types.h"

#include <cstdint>
#include <vector>

namespace qv {

// Turns i420 pictures into RGBA a band of rows at a time, into a buffer of its own: a renderer
// that uploads a decoded picture band by band never holds a whole RGBA copy of it (a quarter
// of the memory of the picture's four bytes a pixel). One thread at a time.
class YuvRowConverter {
public:
    struct Rows {
        const uint8_t* data = nullptr;  // null: the rows could not be converted
        qsizetype stride = 0;
    };

    YuvRowConverter();
    ~YuvRowConverter();
    YuvRowConverter(const YuvRowConverter&) = delete;
    YuvRowConverter& operator=(const YuvRowConverter&) = delete;

    // Rows [top, top + count) of an i420 `picture` (`top` even), valid until the next call.
    // Bands of an even height give the bytes the whole picture's conversion gives.
    Rows rows(const VideoFrame& picture, int top, int count);

private:
    struct Scaler;
    std::vector<Scaler> m_scalers;  // one for each band shape met: the whole bands and the last
    PixelBuffer m_rows;
};

} // namespace qv

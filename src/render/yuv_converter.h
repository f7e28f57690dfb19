#pragma once

#include "base/expected.h"
#include "platform/gl/gl_program.h"
#include "platform/gl/gl_readback_queue.h"

#include <QSize>

#include <array>
#include <memory>
#include <vector>

namespace qv {

class GlTexture;

// The export's last pass: turns a rendered frame into the planes the encoder takes, BT.709
// limited-range YUV 4:2:0 (Y at full size, Cb and Cr at half size rounded up, chroma sited
// level with the left column and between rows), so a read-back moves 1.5 bytes a pixel and
// no conversion is left for the CPU. Works in the GL context current when it is made; every
// later call, its destruction included, needs that context current.
class YuvConverter {
public:
    static Expected<std::unique_ptr<YuvConverter>> create(QSize size);
    ~YuvConverter();
    YuvConverter(const YuvConverter&) = delete;
    YuvConverter& operator=(const YuvConverter&) = delete;

    QSize size() const { return m_size; }
    // A plane of `size` samples as the RGBA pixels that hold four samples each: rows padded
    // to a multiple of four samples.
    static QSize packedSize(QSize size) { return {(size.width() + 3) / 4, size.height()}; }

    // Converts a rendered frame (an sRGB texture of size(), row 0 at the top) into the planes.
    void convert(const GlTexture& frame);

    // The planes Y, Cb, Cr as a read-back queue reads them, and where they are.
    std::vector<GlReadbackQueue::Plane> planeLayout() const;
    std::array<GlReadbackQueue::Source, 3> planeSources() const;

private:
    YuvConverter(QSize size, GlProgram luma, GlProgram chroma, bool skipsSrgbDecode);
    bool makeTargets();

    QSize m_size;
    GlProgram m_luma;
    GlProgram m_chroma;
    bool m_skipsSrgbDecode;
    unsigned m_sampler = 0;
    unsigned m_vertexArray = 0;
    std::array<unsigned, 3> m_planes{};       // packed RGBA8 textures Y, Cb, Cr
    std::array<unsigned, 2> m_framebuffers{};  // Y; Cb and Cr as two attachments
};

} // namespace qv

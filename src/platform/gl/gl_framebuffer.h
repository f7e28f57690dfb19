#pragma once

#include "base/expected.h"
#include "platform/gl/gl_texture.h"

#include <QSize>
#include <QtGlobal>

class QImage;

namespace qv {

// An offscreen render target of the current GL context: an sRGB-encoded 8-bit colour texture
// (blending happens on linear values, storage is sRGB) and, once asked for, a 32-bit float
// depth with 8-bit stencil buffer that is never read back (twice the colour's memory, which a
// scene drawn back to front does without). Move-only.
class GlFramebuffer {
public:
    static Expected<GlFramebuffer> create(QSize size);

    GlFramebuffer() = default;
    GlFramebuffer(GlFramebuffer&& other) noexcept;
    GlFramebuffer& operator=(GlFramebuffer&& other) noexcept;
    ~GlFramebuffer();

    unsigned id() const { return m_id; }
    QSize size() const { return m_color.size(); }
    const GlTexture& colorTexture() const { return m_color; }

    void bind() const;
    // Attaches the depth and stencil buffer, made on the first call; binds the target.
    void attachDepthStencil() const;
    // Reads the colour into a 32-bit image of this size (B, G, R, A bytes in memory), in the
    // current context.
    void readInto(QImage& image) const;
    // Reads `count` rows from row `top` as R, G, B, A bytes, rows packed, in the current context.
    void readRows(int top, int count, uchar* into) const;

private:
    void release();

    unsigned m_id = 0;
    mutable unsigned m_depthStencil = 0;
    GlTexture m_color;
};

} // namespace qv

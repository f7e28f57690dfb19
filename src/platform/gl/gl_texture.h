#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace qv {

// A 2D texture of the current GL context with 8-bit channels. Move-only; deletes the texture
// when destroyed (the context that made it must be current then).
class GlTexture {
public:
    enum class Encoding {
        Srgb,   // GL_SRGB8_ALPHA8: sampling returns linear values
        Linear, // GL_RGBA8
    };
    enum class Filter { Linear, LinearMipmapped };

    // Allocates storage of the given size, contents undefined; linear filtering, clamped edges.
    static GlTexture create(QSize size, Encoding encoding);

    GlTexture() = default;
    GlTexture(GlTexture&& other) noexcept;
    GlTexture& operator=(GlTexture&& other) noexcept;
    ~GlTexture();

    bool isValid() const { return m_id != 0; }
    unsigned id() const { return m_id; }
    QSize size() const { return m_size; }

    // Replaces the picture from 8-bit BGRA (or RGBA) rows, first row at texture row 0: the
    // whole of it, or only `rect` (the pixels given are still the whole picture's, from row
    // `firstRow` on). The stride is in bytes and must be a multiple of 4.
    void uploadBgra(const void* pixels, qsizetype stride, const QRect& rect = {}, int firstRow = 0);
    void uploadRgba(const void* pixels, qsizetype stride, const QRect& rect = {}, int firstRow = 0);

    // Builds the mipmap chain from level 0 and samples it trilinearly (for large pictures drawn small).
    void generateMipmaps();
    void setFilter(Filter filter);

    void bind(int unit) const;

private:
    void upload(const void* pixels, qsizetype stride, unsigned format, QRect rect, int firstRow);

    unsigned m_id = 0;
    QSize m_size;
};

} // namespace qv

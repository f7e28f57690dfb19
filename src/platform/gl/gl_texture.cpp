#include "platform/gl/gl_texture.h"

#include <epoxy/gl.h>

#include <utility>

namespace qv {

GlTexture GlTexture::create(QSize size, Encoding encoding) {
    GlTexture texture;
    texture.m_size = size;
    glGenTextures(1, &texture.m_id);
    glBindTexture(GL_TEXTURE_2D, texture.m_id);
    glTexImage2D(GL_TEXTURE_2D, 0, encoding == Encoding::Srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, size.width(),
                 size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    texture.setFilter(Filter::Linear);
    return texture;
}

GlTexture::GlTexture(GlTexture&& other) noexcept
    : m_id(std::exchange(other.m_id, 0)), m_size(std::exchange(other.m_size, QSize())) {}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
    if (this != &other) {
        if (m_id)
            glDeleteTextures(1, &m_id);
        m_id = std::exchange(other.m_id, 0);
        m_size = std::exchange(other.m_size, QSize());
    }
    return *this;
}

GlTexture::~GlTexture() {
    if (m_id)
        glDeleteTextures(1, &m_id);
}

void GlTexture::uploadBgra(const void* pixels, qsizetype stride, const QRect& rect, int firstRow) {
    upload(pixels, stride, GL_BGRA, rect, firstRow);
}

void GlTexture::uploadRgba(const void* pixels, qsizetype stride, const QRect& rect, int firstRow) {
    upload(pixels, stride, GL_RGBA, rect, firstRow);
}

void GlTexture::upload(const void* pixels, qsizetype stride, unsigned format, QRect rect, int firstRow) {
    rect = rect.isEmpty() ? QRect(QPoint(0, 0), m_size) : rect & QRect(QPoint(0, 0), m_size);
    if (rect.isEmpty())
        return;
    glBindTexture(GL_TEXTURE_2D, m_id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(stride / 4));
    const auto* first = static_cast<const uchar*>(pixels) + qsizetype(rect.y() - firstRow) * stride + qsizetype(rect.x()) * 4;
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x(), rect.y(), rect.width(), rect.height(), format, GL_UNSIGNED_BYTE, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlTexture::generateMipmaps() {
    glBindTexture(GL_TEXTURE_2D, m_id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    glGenerateMipmap(GL_TEXTURE_2D);
    setFilter(Filter::LinearMipmapped);
}

void GlTexture::setFilter(Filter filter) {
    glBindTexture(GL_TEXTURE_2D, m_id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    filter == Filter::Linear ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void GlTexture::bind(int unit) const {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, m_id);
}

} // namespace qv

#include "platform/gl/gl_framebuffer.h"

#include <QImage>

#include <epoxy/gl.h>

#include <utility>

namespace qv {

Expected<GlFramebuffer> GlFramebuffer::create(QSize size) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (size.width() <= 0 || size.height() <= 0 || size.width() > maxSize || size.height() > maxSize)
        return Error{"GlFramebuffer", 1,
                     QStringLiteral("Cannot make a %1 × %2 render target (at most %3 pixels a side)")
                         .arg(size.width()).arg(size.height()).arg(maxSize)};

    GlFramebuffer framebuffer;
    framebuffer.m_color = GlTexture::create(size, GlTexture::Encoding::Srgb);
    glGenFramebuffers(1, &framebuffer.m_id);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.m_id);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebuffer.m_color.id(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        return Error{"GlFramebuffer", int(status),
                     QStringLiteral("The render target is incomplete (status 0x%1)").arg(status, 0, 16)};
    return framebuffer;
}

GlFramebuffer::GlFramebuffer(GlFramebuffer&& other) noexcept
    : m_id(std::exchange(other.m_id, 0)), m_depthStencil(std::exchange(other.m_depthStencil, 0)),
      m_color(std::move(other.m_color)) {}

GlFramebuffer& GlFramebuffer::operator=(GlFramebuffer&& other) noexcept {
    if (this != &other) {
        release();
        m_id = std::exchange(other.m_id, 0);
        m_depthStencil = std::exchange(other.m_depthStencil, 0);
        m_color = std::move(other.m_color);
    }
    return *this;
}

GlFramebuffer::~GlFramebuffer() {
    release();
}

void GlFramebuffer::release() {
    if (m_id)
        glDeleteFramebuffers(1, &m_id);
    if (m_depthStencil)
        glDeleteRenderbuffers(1, &m_depthStencil);
    m_id = m_depthStencil = 0;
}

void GlFramebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_id);
    glViewport(0, 0, size().width(), size().height());
}

void GlFramebuffer::attachDepthStencil() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_id);
    if (m_depthStencil)
        return;
    glGenRenderbuffers(1, &m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH32F_STENCIL8, size().width(), size().height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void GlFramebuffer::readInto(QImage& image) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_id);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, int(image.bytesPerLine() / 4));
    glReadPixels(0, 0, image.width(), image.height(), GL_BGRA, GL_UNSIGNED_BYTE, image.bits());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void GlFramebuffer::readRows(int top, int count, uchar* into) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_id);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The texture's own order: a software rasteriser copies the rows as they are.
    glReadPixels(0, top, size().width(), count, GL_RGBA, GL_UNSIGNED_BYTE, into);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

} // namespace qv

#include "render/yuv_converter.h"

#include "base/logging.h"
#include "platform/gl/gl_texture.h"
#include "render/frame_input.h"
#include "render/render_programs.h"

#include <epoxy/gl.h>

namespace qv {

Expected<std::unique_ptr<YuvConverter>> YuvConverter::create(QSize size) {
    if (size.width() < 1 || size.height() < 1)
        return Error{"YuvConverter", 1, QStringLiteral("Cannot convert frames of %1 × %2 pixels").arg(size.width()).arg(size.height())};
    // The pass reads the stored sRGB bytes. Drivers without the sampler switch decode on
    // sampling, and the shader encodes again (slower, same bytes within rounding).
    const bool skipsDecode = epoxy_has_gl_extension("GL_EXT_texture_sRGB_decode");
    if (!skipsDecode)
        QV_LOG_INFO("The OpenGL driver cannot skip sRGB decoding; the YUV pass re-encodes instead");
    const QByteArray encode = skipsDecode ? QByteArray() : QByteArray("#define ENCODE_SRGB\n");
    Expected<GlProgram> luma = buildRenderProgram("yuv luma", "yuv.vert", "yuv.frag", "#define LUMA\n" + encode);
    if (!luma)
        return luma.error();
    Expected<GlProgram> chroma = buildRenderProgram("yuv chroma", "yuv.vert", "yuv.frag", encode);
    if (!chroma)
        return chroma.error();
    std::unique_ptr<YuvConverter> converter(new YuvConverter(size, std::move(*luma), std::move(*chroma), skipsDecode));
    if (!converter->makeTargets())
        return Error{"YuvConverter", 2, QStringLiteral("Cannot make the YUV planes of %1 × %2 pixels")
                                            .arg(size.width()).arg(size.height())};
    return converter;
}

YuvConverter::YuvConverter(QSize size, GlProgram luma, GlProgram chroma, bool skipsSrgbDecode)
    : m_size(size), m_luma(std::move(luma)), m_chroma(std::move(chroma)), m_skipsSrgbDecode(skipsSrgbDecode) {
    glGenVertexArrays(1, &m_vertexArray);
    glGenSamplers(1, &m_sampler);
    glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (m_skipsSrgbDecode)
        glSamplerParameteri(m_sampler, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
}

YuvConverter::~YuvConverter() {
    glDeleteFramebuffers(GLsizei(m_framebuffers.size()), m_framebuffers.data());
    glDeleteTextures(GLsizei(m_planes.size()), m_planes.data());
    glDeleteSamplers(1, &m_sampler);
    glDeleteVertexArrays(1, &m_vertexArray);
}

bool YuvConverter::makeTargets() {
    const QSize chroma = chromaSize420(m_size);
    glGenTextures(GLsizei(m_planes.size()), m_planes.data());
    for (size_t i = 0; i < m_planes.size(); ++i) {
        const QSize size = packedSize(i == 0 ? m_size : chroma);
        glBindTexture(GL_TEXTURE_2D, m_planes[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(GLsizei(m_framebuffers.size()), m_framebuffers.data());
    bool complete = true;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[0]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_planes[0], 0);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[1]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_planes[1], 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, m_planes[2], 0);
    static const GLenum both[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, both);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void YuvConverter::convert(const GlTexture& frame) {
    glDisable(GL_FRAMEBUFFER_SRGB);
    setPlainPassState();
    frame.bind(0);
    glBindSampler(0, m_sampler);
    glBindVertexArray(m_vertexArray);
    const QSize chroma = chromaSize420(m_size);
    for (const bool luma : {true, false}) {
        const GlProgram& program = luma ? m_luma : m_chroma;
        const QSize size = packedSize(luma ? m_size : chroma);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffers[luma ? 0 : 1]);
        glViewport(0, 0, size.width(), size.height());
        program.use();
        program.setUniform("frame", 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
}

std::vector<GlReadbackQueue::Plane> YuvConverter::planeLayout() const {
    const QSize chroma = packedSize(chromaSize420(m_size));
    using Format = GlReadbackQueue::PlaneFormat;
    return {{packedSize(m_size), Format::rgba}, {chroma, Format::rgba}, {chroma, Format::rgba}};
}

std::array<GlReadbackQueue::Source, 3> YuvConverter::planeSources() const {
    return {{{m_framebuffers[0], 0}, {m_framebuffers[1], 0}, {m_framebuffers[1], 1}}};
}

} // namespace qv

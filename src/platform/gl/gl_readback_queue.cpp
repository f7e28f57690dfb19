#include "platform/gl/gl_readback_queue.h"

#include "base/logging.h"

#include <epoxy/gl.h>

#include <chrono>

namespace qv {

GlReadbackQueue::GlReadbackQueue(QSize size, int depth)
    : m_size(size), m_stride(qsizetype(size.width()) * 4), m_buffers(size_t(std::max(depth, 1))) {
    glGenBuffers(GLsizei(m_buffers.size()), m_buffers.data());
    for (unsigned buffer : m_buffers) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, m_stride * size.height(), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

GlReadbackQueue::~GlReadbackQueue() {
    for (const Pending& pending : m_pending)
        glDeleteSync(static_cast<GLsync>(pending.fence));
    glDeleteBuffers(GLsizei(m_buffers.size()), m_buffers.data());
}

void GlReadbackQueue::enqueue(unsigned framebuffer) {
    Q_ASSERT(!isFull());
    const int buffer = m_next;
    m_next = (m_next + 1) % depth();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[size_t(buffer)]);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_size.width(), m_size.height(), GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush(); // let the GPU start now rather than at the next wait
    m_pending.push_back({buffer, fence});
}

bool GlReadbackQueue::takeOldest(const Consumer& consume) {
    if (m_pending.empty())
        return false;
    const Pending oldest = m_pending.front();
    m_pending.pop_front();

    const auto start = std::chrono::steady_clock::now();
    GLsync fence = static_cast<GLsync>(oldest.fence);
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[size_t(oldest.buffer)]);
    const auto* pixels =
        static_cast<const uchar*>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, m_stride * m_size.height(), GL_MAP_READ_BIT));
    m_secondsWaited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!pixels) {
        QV_LOG_ERROR("Cannot map a read-back buffer (GL error 0x{:x})", glGetError());
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return false;
    }
    consume(pixels, m_stride, m_size);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return true;
}

} // namespace qv

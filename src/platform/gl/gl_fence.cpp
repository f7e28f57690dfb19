#include "platform/gl/gl_fence.h"

#include <epoxy/gl.h>

#include <chrono>
#include <utility>

namespace qv {

GlFence GlFence::afterIssuedCommands() {
    GlFence fence(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    glFlush();
    return fence;
}

GlFence::GlFence(GlFence&& other) noexcept : m_sync(std::exchange(other.m_sync, nullptr)) {}

GlFence& GlFence::operator=(GlFence&& other) noexcept {
    if (this != &other) {
        release();
        m_sync = std::exchange(other.m_sync, nullptr);
    }
    return *this;
}

GlFence::~GlFence() {
    release();
}

void GlFence::release() {
    if (m_sync)
        glDeleteSync(static_cast<GLsync>(m_sync));
    m_sync = nullptr;
}

double GlFence::wait() const {
    if (!m_sync)
        return 0;
    const auto start = std::chrono::steady_clock::now();
    while (glClientWaitSync(static_cast<GLsync>(m_sync), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace qv

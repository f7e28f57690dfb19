#include "platform/gl/gl_readback_queue.h"

#include "base/logging.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>

namespace qv {
namespace {

qsizetype strideOf(const GlReadbackQueue::Plane& plane) {
    return qsizetype(plane.size.width()) * 4;
}

} // namespace

GlReadbackQueue::GlReadbackQueue(QSize size, int depth) : GlReadbackQueue(std::vector<Plane>{{size, PlaneFormat::bgra}}, depth) {}

GlReadbackQueue::GlReadbackQueue(std::vector<Plane> layout, int depth)
    : m_layout(std::move(layout)), m_buffers(size_t(std::max(depth, 1))) {
    Q_ASSERT(!m_layout.empty());
    qsizetype offset = 0;
    for (const Plane& plane : m_layout) {
        m_offsets.push_back(offset);
        offset += strideOf(plane) * plane.size.height();
    }
    m_offsets.push_back(offset);
    glGenBuffers(GLsizei(m_buffers.size()), m_buffers.data());
    m_allocated.assign(m_buffers.size(), false);
}

GlReadbackQueue::~GlReadbackQueue() {
    m_pending.clear();
    glDeleteBuffers(GLsizei(m_buffers.size()), m_buffers.data());
}

void GlReadbackQueue::enqueue(unsigned framebuffer, std::optional<std::pair<int, int>> rows) {
    const Source source{framebuffer, 0};
    read(std::span<const Source>(&source, 1), rows);
}

void GlReadbackQueue::enqueue(std::span<const Source> sources) {
    read(sources, std::nullopt);
}

void GlReadbackQueue::read(std::span<const Source> sources, std::optional<std::pair<int, int>> rows) {
    Q_ASSERT(!isFull());
    Q_ASSERT(sources.size() == m_layout.size());
    const int buffer = m_next;
    m_next = (m_next + 1) % depth();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[size_t(buffer)]);
    // Storage comes with a buffer's first use: a software rasteriser's is ordinary memory,
    // slow to come by and not needed before the first frame is drawn.
    if (!m_allocated[size_t(buffer)]) {
        glBufferData(GL_PIXEL_PACK_BUFFER, m_offsets.back(), nullptr, GL_STREAM_READ);
        m_allocated[size_t(buffer)] = true;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (size_t i = 0; i < m_layout.size(); ++i) {
        const Plane& plane = m_layout[i];
        const int first = rows ? std::clamp(rows->first, 0, plane.size.height()) : 0;
        const int end = rows ? std::clamp(rows->second, first, plane.size.height()) : plane.size.height();
        if (first == end)
            continue;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sources[i].framebuffer);
        glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + sources[i].colorAttachment));
        glReadPixels(0, first, plane.size.width(), end - first, plane.format == PlaneFormat::bgra ? GL_BGRA : GL_RGBA,
                     GL_UNSIGNED_BYTE, reinterpret_cast<void*>(m_offsets[i] + strideOf(plane) * first));
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m_pending.push_back({buffer, GlFence::afterIssuedCommands()});
}

bool GlReadbackQueue::takeOldest(const Consumer& consume) {
    return takeOldest(PlanesConsumer([&](std::span<const MappedPlane> planes) {
        consume(planes.front().data, planes.front().stride, planes.front().size);
    }));
}

bool GlReadbackQueue::takeOldest(const PlanesConsumer& consume) {
    if (m_pending.empty())
        return false;
    const Pending oldest = std::move(m_pending.front());
    m_pending.pop_front();

    const auto start = std::chrono::steady_clock::now();
    oldest.fence.wait();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[size_t(oldest.buffer)]);
    const auto* pixels =
        static_cast<const uchar*>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, m_offsets.back(), GL_MAP_READ_BIT));
    m_secondsWaited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!pixels) {
        QV_LOG_ERROR("Cannot map a read-back buffer (GL error 0x{:x})", glGetError());
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return false;
    }
    std::vector<MappedPlane> planes;
    planes.reserve(m_layout.size());
    for (size_t i = 0; i < m_layout.size(); ++i)
        planes.push_back({pixels + m_offsets[i], strideOf(m_layout[i]), m_layout[i].size});
    consume(planes);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return true;
}

} // namespace qv

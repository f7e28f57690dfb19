#pragma once

#include "platform/gl/gl_fence.h"

#include <QSize>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qv {

// Asynchronous read-back of rendered frames through a ring of pixel buffer objects: enqueue()
// starts copying a framebuffer (or several, one per plane of a planar frame) into the next free
// buffer and returns at once; takeOldest() waits for the oldest copy (usually long finished)
// and hands its pixels over. With a ring of N buffers the GPU works on up to N frames while
// the caller consumes an earlier one.
// Every call needs the GL context that made the queue to be current.
class GlReadbackQueue {
public:
    // What one plane of a frame is read as: four bytes a pixel in either order.
    enum class PlaneFormat { bgra, rgba };
    struct Plane {
        QSize size;
        PlaneFormat format = PlaneFormat::bgra;
    };
    // Where a plane is read from: a colour attachment of a framebuffer.
    struct Source {
        unsigned framebuffer = 0;
        int colorAttachment = 0;
    };
    struct MappedPlane {
        const uchar* data = nullptr;
        qsizetype stride = 0;  // bytes, rows packed without padding
        QSize size;
    };
    // Pixels as read: BGRA, 8 bits per channel, rows in framebuffer row order.
    using Consumer = std::function<void(const uchar* pixels, qsizetype stride, QSize size)>;
    // Planes as read, in the order of the layout, rows in framebuffer row order.
    using PlanesConsumer = std::function<void(std::span<const MappedPlane> planes)>;

    // One BGRA plane of `size`.
    GlReadbackQueue(QSize size, int depth);
    GlReadbackQueue(std::vector<Plane> layout, int depth);
    ~GlReadbackQueue();
    GlReadbackQueue(const GlReadbackQueue&) = delete;
    GlReadbackQueue& operator=(const GlReadbackQueue&) = delete;

    QSize size() const { return m_layout.front().size; }
    int depth() const { return int(m_buffers.size()); }
    int pending() const { return int(m_pending.size()); }
    bool isFull() const { return pending() == depth(); }

    // Starts reading the colour attachment 0 of the framebuffer into the first plane. The
    // queue must not be full. With `rows`, only those rows are read: the rest of the buffer
    // keeps what was read into it before (the caller knows it is still the picture).
    void enqueue(unsigned framebuffer, std::optional<std::pair<int, int>> rows = std::nullopt);
    // The buffer the next enqueue() reads into.
    int nextBuffer() const { return m_next; }
    // Starts reading each plane from its source (as many sources as planes).
    void enqueue(std::span<const Source> sources);

    // Waits for the oldest pending read, passes its pixels to the consumer (valid only during
    // the call) and frees its buffer. False when nothing is pending or the buffer cannot be mapped.
    bool takeOldest(const Consumer& consume);
    bool takeOldest(const PlanesConsumer& consume);

    // Time spent blocked in takeOldest() waiting for the GPU and mapping, since construction.
    double secondsWaited() const { return m_secondsWaited; }

private:
    void read(std::span<const Source> sources, std::optional<std::pair<int, int>> rows);

    struct Pending {
        int buffer;
        GlFence fence;
    };

    std::vector<Plane> m_layout;
    std::vector<qsizetype> m_offsets;  // of each plane in a buffer, and the buffer's size last
    std::vector<unsigned> m_buffers;
    std::vector<bool> m_allocated;  // whether each buffer has its storage yet
    std::deque<Pending> m_pending;
    int m_next = 0;
    double m_secondsWaited = 0;
};

} // namespace qv

#pragma once

#include <QSize>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <vector>

namespace qv {

// Asynchronous read-back of rendered frames through a ring of pixel buffer objects: enqueue()
// starts copying a framebuffer into the next free buffer and returns at once; takeOldest()
// waits for the oldest copy (usually long finished) and hands its pixels over. With a ring of
// N buffers the GPU works on up to N frames while the caller consumes an earlier one.
// Every call needs the GL context that made the queue to be current.
class GlReadbackQueue {
public:
    // Pixels as read: BGRA, 8 bits per channel, rows in framebuffer row order.
    using Consumer = std::function<void(const uchar* pixels, qsizetype stride, QSize size)>;

    GlReadbackQueue(QSize size, int depth);
    ~GlReadbackQueue();
    GlReadbackQueue(const GlReadbackQueue&) = delete;
    GlReadbackQueue& operator=(const GlReadbackQueue&) = delete;

    QSize size() const { return m_size; }
    int depth() const { return int(m_buffers.size()); }
    int pending() const { return int(m_pending.size()); }
    bool isFull() const { return pending() == depth(); }

    // Starts reading the colour attachment 0 of the framebuffer. The queue must not be full.
    void enqueue(unsigned framebuffer);

    // Waits for the oldest pending read, passes its pixels to the consumer (valid only during
    // the call) and frees its buffer. False when nothing is pending or the buffer cannot be mapped.
    bool takeOldest(const Consumer& consume);

    // Time spent blocked in takeOldest() waiting for the GPU and mapping, since construction.
    double secondsWaited() const { return m_secondsWaited; }

private:
    struct Pending {
        int buffer;
        void* fence; // GLsync
    };

    QSize m_size;
    qsizetype m_stride;
    std::vector<unsigned> m_buffers;
    std::deque<Pending> m_pending;
    int m_next = 0;
    double m_secondsWaited = 0;
};

} // namespace qv

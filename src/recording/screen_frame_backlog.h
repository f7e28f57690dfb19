#pragma once

#include "platform/x11/screen_source.h"

#include <QtGlobal>

#include <atomic>
#include <memory>

namespace qv {

// Screen frames waiting for the encoder hold buffers of the capture's small pool, and the
// capture drops a tick when none is free. When most of the pool is waiting (the encoder warming
// up at the start, a moment of heavy load), later frames are copied out of the pool, up to a
// memory budget, so short stalls lose no frame. Steady recording copies nothing.
//
// A few copy buffers are made and touched up front (prepareCopies()) and reused: a fresh 8 MB
// buffer faulted in on the capture thread while the encoder starts its own threads can take
// longer than a tick.
class ScreenFrameBacklog {
public:
    // `poolSize`: the capture's queue depth, one of whose buffers the recording keeps (its last
    // frame). `frameBytes`: the size of one captured frame. `readyCopies`: buffers kept ready.
    // `budgetBytes`: most memory the copies may hold at once.
    ScreenFrameBacklog(int poolSize, qint64 frameBytes, int readyCopies = 8, qint64 budgetBytes = 64 * 1024 * 1024);
    ~ScreenFrameBacklog();

    // Makes the ready buffers; safe while frames come.
    void prepareCopies();

    // On the capture thread, for each frame before it is queued: the frame, or a copy of it that
    // holds no pool buffer.
    ScreenFramePtr admit(ScreenFramePtr frame);
    // After a queued frame has been handled.
    void done();

    quint64 copiedFrames() const { return m_copied.load(); }

    struct Copies; // the copies' memory, shared with the frames that hold it

private:

    const int m_copyFrom;
    std::atomic<int> m_waiting{0};
    std::shared_ptr<Copies> m_copies;
    std::atomic<quint64> m_copied{0};
};

} // namespace qv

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
class ScreenFrameBacklog {
public:
    // `poolSize`: the capture's queue depth, one of whose buffers the recording keeps (its last
    // frame). `budgetBytes`: most memory the copies may hold at once.
    explicit ScreenFrameBacklog(int poolSize, qint64 budgetBytes = 64 * 1024 * 1024);

    // On the capture thread, for each frame before it is queued: the frame, or a copy of it that
    // holds no pool buffer.
    ScreenFramePtr admit(ScreenFramePtr frame);
    // After a queued frame has been handled.
    void done();

    quint64 copiedFrames() const { return m_copied.load(); }

private:
    const int m_copyFrom;
    const qint64 m_budgetBytes;
    std::atomic<int> m_waiting{0};
    std::shared_ptr<std::atomic<qint64>> m_copyBytes = std::make_shared<std::atomic<qint64>>(0);
    std::atomic<quint64> m_copied{0};
};

} // namespace qv

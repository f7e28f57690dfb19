#include "recording/screen_frame_backlog.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace qv {

struct ScreenFrameBacklog::Copies {
    using Buffer = std::vector<uchar>;

    const qint64 frameBytes;
    const size_t readyCount;
    const qint64 budgetBytes;
    std::mutex mutex;
    std::vector<Buffer> ready;
    qint64 heldBytes = 0;

    // A buffer of `bytes`, a ready one when the size matches; empty when over the budget.
    Buffer take(qint64 bytes) {
        std::lock_guard lock(mutex);
        if (heldBytes + bytes > budgetBytes)
            return {};
        heldBytes += bytes;
        if (bytes == frameBytes && !ready.empty()) {
            Buffer buffer = std::move(ready.back());
            ready.pop_back();
            return buffer;
        }
        return Buffer(size_t(bytes));
    }

    void give(Buffer buffer) {
        std::lock_guard lock(mutex);
        heldBytes -= qint64(buffer.size());
        if (qint64(buffer.size()) == frameBytes && ready.size() < readyCount)
            ready.push_back(std::move(buffer));
    }
};

namespace {

// A frame with pixels of its own; gives its buffer back when it goes.
struct CopiedFrame {
    ScreenFrame frame;
    std::vector<uchar> pixels;
    std::shared_ptr<ScreenFrameBacklog::Copies> copies;

    ~CopiedFrame() { copies->give(std::move(pixels)); }
};

} // namespace

ScreenFrameBacklog::ScreenFrameBacklog(int poolSize, qint64 frameBytes, int readyCopies, qint64 budgetBytes)
    // The recording holds one buffer and the encoder another; copying starts while one is left.
    : m_copyFrom(std::max(1, poolSize - 3)),
      m_copies(std::make_shared<Copies>(
          frameBytes, size_t(std::clamp<qint64>(frameBytes > 0 ? budgetBytes / frameBytes : 0, 0, readyCopies)),
          budgetBytes)) {
    // No more than the budget could ever hold; zero-filled, so every page is already mapped
    // when a copy lands in it.
    for (size_t index = 0; index < m_copies->readyCount; ++index)
        m_copies->ready.emplace_back(size_t(frameBytes));
}

ScreenFrameBacklog::~ScreenFrameBacklog() = default;

ScreenFramePtr ScreenFrameBacklog::admit(ScreenFramePtr frame) {
    const int waiting = m_waiting.fetch_add(1);
    if (waiting < m_copyFrom || !frame->pixels)
        return frame;
    const qint64 bytes = qint64(frame->bytesPerLine) * frame->size.height();
    std::vector<uchar> buffer = m_copies->take(bytes);
    if (buffer.empty())
        return frame;
    auto copy = std::make_shared<CopiedFrame>();
    copy->copies = m_copies;
    copy->frame = *frame;
    copy->pixels = std::move(buffer);
    std::memcpy(copy->pixels.data(), frame->pixels, size_t(bytes));
    copy->frame.pixels = copy->pixels.data();
    m_copied.fetch_add(1);
    return ScreenFramePtr(copy, &copy->frame);
}

void ScreenFrameBacklog::done() {
    m_waiting.fetch_sub(1);
}

} // namespace qv

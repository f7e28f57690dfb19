#include "recording/screen_frame_backlog.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace qv {
namespace {

// Memory for one copied frame, in huge pages where the kernel allows them: faulting in 8 MB
// page by page took 50-100 ms on a virtual machine, in huge pages a millisecond or two.
class FrameMemory {
public:
    FrameMemory() = default;
    explicit FrameMemory(size_t size) {
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        madvise(memory, size, MADV_HUGEPAGE); // a hint: without huge pages it works as before
        m_data = static_cast<uchar*>(memory);
        m_size = size;
    }
    FrameMemory(FrameMemory&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
    FrameMemory& operator=(FrameMemory&& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~FrameMemory() {
        if (m_data)
            munmap(m_data, m_size);
    }

    uchar* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_data == nullptr; }

private:
    uchar* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace

struct ScreenFrameBacklog::Copies {
    using Buffer = FrameMemory;

    const qint64 frameBytes;
    const size_t readyCount;
    const qint64 budgetBytes;
    std::mutex mutex;
    std::vector<Buffer> ready;
    qint64 heldBytes = 0;

    // A buffer of `bytes`, a ready one when the size matches; empty when over the budget.
    Buffer take(qint64 bytes) {
        {
            std::lock_guard lock(mutex);
            if (heldBytes + bytes > budgetBytes)
                return {};
            heldBytes += bytes;
            if (bytes == frameBytes && !ready.empty()) {
                Buffer buffer = std::move(ready.back());
                ready.pop_back();
                return buffer;
            }
        }
        Buffer buffer{size_t(bytes)};
        if (buffer.empty())
            release(bytes);
        return buffer;
    }

    void give(Buffer buffer) {
        std::lock_guard lock(mutex);
        heldBytes -= qint64(buffer.size());
        if (qint64(buffer.size()) == frameBytes && ready.size() < readyCount)
            ready.push_back(std::move(buffer));
    }

    void release(qint64 bytes) {
        std::lock_guard lock(mutex);
        heldBytes -= bytes;
    }
};

namespace {

// A frame with pixels of its own; gives its buffer back when it goes.
struct CopiedFrame {
    ScreenFrame frame;
    FrameMemory pixels;
    std::shared_ptr<ScreenFrameBacklog::Copies> copies;

    ~CopiedFrame() { copies->give(std::move(pixels)); }
};

} // namespace

ScreenFrameBacklog::ScreenFrameBacklog(int poolSize, qint64 frameBytes, int readyCopies, qint64 budgetBytes)
    // The recording holds one buffer and the encoder another; copying starts while one is left.
    : m_copyFrom(std::max(1, poolSize - 3)),
      m_copies(std::make_shared<Copies>(
          frameBytes, size_t(std::clamp<qint64>(frameBytes > 0 ? budgetBytes / frameBytes : 0, 0, readyCopies)),
          budgetBytes)) {}

// No more than the budget could ever hold; touched, so every page is already mapped when a copy
// lands in it.
void ScreenFrameBacklog::prepareCopies() {
    for (size_t index = 0; index < m_copies->readyCount; ++index) {
        FrameMemory buffer{size_t(m_copies->frameBytes)};
        if (buffer.empty())
            return;
        std::memset(buffer.data(), 0, buffer.size());
        std::lock_guard lock(m_copies->mutex);
        if (m_copies->ready.size() >= m_copies->readyCount)
            return;
        m_copies->ready.push_back(std::move(buffer));
    }
}

ScreenFrameBacklog::~ScreenFrameBacklog() = default;

ScreenFramePtr ScreenFrameBacklog::admit(ScreenFramePtr frame) {
    const int waiting = m_waiting.fetch_add(1);
    if (waiting < m_copyFrom || !frame->pixels)
        return frame;
    const qint64 bytes = qint64(frame->bytesPerLine) * frame->size.height();
    FrameMemory buffer = m_copies->take(bytes);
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

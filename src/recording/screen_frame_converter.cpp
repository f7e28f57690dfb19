#include "recording/screen_frame_converter.h"

#include "platform/media/rgb_to_yuv420.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include <sys/mman.h>

namespace qv {
namespace {

constexpr int align(int value, int to) {
    return (value + to - 1) / to * to;
}

// The first buffer is touched before the first frame; the others only once a frame needs them,
// so a recording whose encoder keeps up holds no more memory than it uses.
constexpr size_t touchedAtStart = 1;

} // namespace

// The pool's memory is one mapping in huge pages where the kernel allows them: faulting in 25 MB
// page by page took 350-450 ms on a virtual machine, in huge pages 50-60 ms.
struct ScreenFrameConverter::Pool {
    struct Slot {
        Yuv420ScreenFrame frame;
        std::array<uint8_t*, 3> planes{};
        bool held = false;
    };

    uint8_t* memory = nullptr;
    size_t size = 0;
    size_t slotBytes = 0;
    std::vector<Slot> buffers;
    std::mutex mutex;
    std::condition_variable released;

    ~Pool() {
        if (memory)
            munmap(memory, size);
    }

    // The first free slot's index, waiting up to `wait` for one; none when the wait ran out.
    // Always the first: the later buffers stay untouched until the encoder falls behind.
    std::optional<size_t> take(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex);
        std::optional<size_t> found;
        released.wait_for(lock, wait, [&] {
            const auto free = std::find_if(buffers.begin(), buffers.end(), [](const Slot& slot) { return !slot.held; });
            if (free != buffers.end())
                found = size_t(free - buffers.begin());
            return found.has_value();
        });
        if (found)
            buffers[*found].held = true;
        return found;
    }

    void give(size_t index) {
        std::lock_guard lock(mutex);
        buffers[index].held = false;
        released.notify_all();
    }
};

VideoFrameView Yuv420ScreenFrame::view(qint64 timeNs) const {
    VideoFrameView view;
    view.format = VideoPixelFormat::i420;
    view.yuvMatrix = YuvMatrix::bt709;
    view.width = size.width();
    view.height = size.height();
    view.planes = planes;
    view.strides = strides;
    view.timeNs = timeNs;
    return view;
}

ScreenFrameConverter::ScreenFrameConverter(QSize frameSize, int poolSize, std::chrono::milliseconds longestWait)
    : m_frameSize(frameSize), m_longestWait(longestWait), m_pool(std::make_shared<Pool>()) {
    const int width = std::max(frameSize.width(), 1);
    const int height = std::max(frameSize.height(), 1);
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    // Rows start 64-byte aligned, as the encoder's own pictures do.
    const std::array<int, 3> strides{align(width, 64), align(chromaWidth, 64), align(chromaWidth, 64)};
    const std::array<size_t, 3> planeBytes{size_t(strides[0]) * size_t(height), size_t(strides[1]) * size_t(chromaHeight),
                                           size_t(strides[2]) * size_t(chromaHeight)};
    Pool& pool = *m_pool;
    pool.slotBytes = planeBytes[0] + planeBytes[1] + planeBytes[2];
    pool.buffers.resize(size_t(std::max(poolSize, 1)));
    pool.size = pool.slotBytes * pool.buffers.size();
    void* memory = mmap(nullptr, pool.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    madvise(memory, pool.size, MADV_HUGEPAGE); // a hint: without huge pages it works as before
    pool.memory = static_cast<uint8_t*>(memory);
    for (size_t index = 0; index < pool.buffers.size(); ++index) {
        uint8_t* start = pool.memory + pool.slotBytes * index;
        pool.buffers[index].planes = {start, start + planeBytes[0], start + planeBytes[0] + planeBytes[1]};
        pool.buffers[index].frame.strides = strides;
        pool.buffers[index].frame.size = frameSize;
    }
    std::memset(pool.memory, 0, pool.slotBytes * std::min(touchedAtStart, pool.buffers.size()));
}

Yuv420ScreenFramePtr ScreenFrameConverter::convert(const ScreenFrame& frame) {
    if (frame.status != ScreenFrameStatus::complete || !frame.pixels) {
        auto idle = std::make_shared<Yuv420ScreenFrame>();
        idle->timestamp = frame.timestamp;
        idle->duration = frame.duration;
        idle->status = ScreenFrameStatus::idle;
        idle->size = frame.size;
        return idle;
    }
    const std::optional<size_t> index = frame.size == m_frameSize ? m_pool->take(m_longestWait) : std::nullopt;
    if (!index) {
        m_dropped.fetch_add(1);
        return nullptr;
    }
    Pool::Slot& slot = m_pool->buffers[*index];
    Yuv420ScreenFrame& converted = slot.frame;
    converted.timestamp = frame.timestamp;
    converted.duration = frame.duration;
    converted.status = ScreenFrameStatus::complete;
    convertRgbToYuv420(frame.pixels, frame.bytesPerLine, VideoPixelFormat::bgra, frame.size.width(), frame.size.height(),
                       {slot.planes, converted.strides});
    converted.planes = {slot.planes[0], slot.planes[1], slot.planes[2]};
    // The frame gives its buffer back when its last pointer goes; the pool outlives the converter
    // while frames hold it.
    return Yuv420ScreenFramePtr(&converted, [pool = m_pool, slot = *index](const Yuv420ScreenFrame*) { pool->give(slot); });
}

} // namespace qv

#include "recording/screen_frame_backlog.h"

#include <cstring>
#include <vector>

namespace qv {
namespace {

// A frame with pixels of its own; gives its bytes back to the budget when it goes.
struct CopiedFrame {
    ScreenFrame frame;
    std::vector<uchar> pixels;
    std::shared_ptr<std::atomic<qint64>> budget;

    ~CopiedFrame() { budget->fetch_sub(qint64(pixels.size())); }
};

} // namespace

ScreenFrameBacklog::ScreenFrameBacklog(int poolSize, qint64 budgetBytes)
    // The recording holds one buffer and the encoder another; copying starts while one is left.
    : m_copyFrom(std::max(1, poolSize - 3)), m_budgetBytes(budgetBytes) {}

ScreenFramePtr ScreenFrameBacklog::admit(ScreenFramePtr frame) {
    const int waiting = m_waiting.fetch_add(1);
    if (waiting < m_copyFrom || !frame->pixels)
        return frame;
    const qint64 bytes = qint64(frame->bytesPerLine) * frame->size.height();
    if (m_copyBytes->fetch_add(bytes) + bytes > m_budgetBytes) {
        m_copyBytes->fetch_sub(bytes);
        return frame;
    }
    auto copy = std::make_shared<CopiedFrame>();
    copy->budget = m_copyBytes;
    copy->frame = *frame;
    copy->pixels.resize(size_t(bytes));
    std::memcpy(copy->pixels.data(), frame->pixels, size_t(bytes));
    copy->frame.pixels = copy->pixels.data();
    m_copied.fetch_add(1);
    return ScreenFramePtr(copy, &copy->frame);
}

void ScreenFrameBacklog::done() {
    m_waiting.fetch_sub(1);
}

} // namespace qv

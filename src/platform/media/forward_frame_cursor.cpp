#include "platform/media/forward_frame_cursor.h"

#include "base/logging.h"

namespace qv {
namespace {

// Frame stamps are rounded to nanoseconds and source times are computed in doubles: times
// within a microsecond of each other count as equal.
constexpr double sameTime = 1e-6;

bool isBefore(double frameTime, double seconds) {
    return frameTime < seconds - sameTime;
}

} // namespace

std::shared_ptr<const VideoFrame> ForwardFrameCursor::frameBefore(double seconds) {
    if (!m_current) {
        m_current = next();
        if (m_current)
            m_last = m_current;
    }
    while (m_current && isBefore(m_current->timeSeconds(), seconds)) {
        m_last = m_current;
        m_current = next();
    }
    return m_last;
}

void ForwardFrameCursor::reset() {
    m_current.reset();
    m_last.reset();
    m_ended = false;
}

// A decoding failure ends the track here: the last frame keeps being shown.
std::shared_ptr<const VideoFrame> ForwardFrameCursor::next() {
    if (m_ended)
        return nullptr;
    auto frame = m_reader.readFrame();
    if (!frame) {
        QV_LOG_ERROR("Video decoding stopped: {}", frame.error().message);
        m_ended = true;
        return nullptr;
    }
    if (!*frame) {
        m_ended = true;
        return nullptr;
    }
    return std::make_shared<const VideoFrame>(std::move(**frame));
}

} // namespace qv

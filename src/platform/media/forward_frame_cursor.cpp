#include "platform/media/forward_frame_cursor.h"

#include "base/logging.h"

#include <algorithm>

namespace qv {
namespace {

// Stamps rounded to a coarse time base, and source times computed in doubles: a frame stamped
// this little after s is taken as stamped at s.
constexpr double roundingTolerance = 0.5e-3;

} // namespace

// A tie between two frames goes to the earlier one: a 60 fps track at 120 shows each frame twice
// from its own stamp on, not from the middle of its predecessor.
bool ForwardFrameCursor::isShownAt(double frameTime, std::optional<double> previousTime, double seconds,
                                   double lead) {
    const double halfInterval = previousTime ? (frameTime - *previousTime) / 2 : 0;
    const double shownEarly = std::max(roundingTolerance, std::min(lead, halfInterval - roundingTolerance));
    return frameTime <= seconds + shownEarly;
}

std::shared_ptr<const VideoFrame> ForwardFrameCursor::frameAt(double seconds) {
    if (!m_last)
        m_last = next();
    while (m_last) {
        const std::optional<double> time = nextTime();
        if (!time || !isShownAt(*time, m_last->timeSeconds(), seconds, m_lead))
            break;
        std::shared_ptr<const VideoFrame> frame = next();
        if (!frame)
            break;
        m_last = std::move(frame);
    }
    return m_last;
}

// A decoding failure ends the track here: the last frame keeps being shown.
std::optional<double> ForwardFrameCursor::nextTime() {
    if (m_ended)
        return std::nullopt;
    auto time = m_reader.nextFrameTime();
    if (!time) {
        QV_LOG_ERROR("Video decoding stopped: {}", time.error().message);
        m_ended = true;
        return std::nullopt;
    }
    if (!*time)
        m_ended = true;
    return *time;
}

std::shared_ptr<const VideoFrame> ForwardFrameCursor::next() {
    if (m_ended)
        return nullptr;
    auto frame = m_reader.readFrame(m_spares->take());
    if (!frame) {
        QV_LOG_ERROR("Video decoding stopped: {}", frame.error().message);
        m_ended = true;
        return nullptr;
    }
    if (!*frame) {
        m_ended = true;
        return nullptr;
    }
    return PixelBufferPool::share(m_spares, std::move(**frame));
}

} // namespace qv

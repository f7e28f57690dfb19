#include "platform/media/forward_frame_cursor.h"

#include "base/logging.h"

#include <algorithm>

namespace qv {
namespace {

// Stamps rounded to a coarse time base, and source times computed in doubles: a frame stamped
// this little after s is taken as stamped at s.
constexpr double roundingTolerance = 0.5e-3;
// Released buffers kept for reuse; more are freed.
constexpr size_t maximumSpareBuffers = 2;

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
    if (!m_last) {
        m_last = next();
        m_current = m_last ? next() : nullptr;
    }
    while (m_current && isShownAt(m_current->timeSeconds(), m_last->timeSeconds(), seconds, m_lead)) {
        m_last = m_current;
        m_current = next();
    }
    return m_last;
}

// A decoding failure ends the track here: the last frame keeps being shown.
std::shared_ptr<const VideoFrame> ForwardFrameCursor::next() {
    if (m_ended)
        return nullptr;
    PixelBuffer reuse;
    {
        std::lock_guard lock(m_spares->mutex);
        if (!m_spares->buffers.empty()) {
            reuse = std::move(m_spares->buffers.back());
            m_spares->buffers.pop_back();
        }
    }
    auto frame = m_reader.readFrame(std::move(reuse));
    if (!frame) {
        QV_LOG_ERROR("Video decoding stopped: {}", frame.error().message);
        m_ended = true;
        return nullptr;
    }
    if (!*frame) {
        m_ended = true;
        return nullptr;
    }
    return std::shared_ptr<const VideoFrame>(new VideoFrame(std::move(**frame)), [spares = m_spares](const VideoFrame* done) {
        {
            std::lock_guard lock(spares->mutex);
            if (spares->buffers.size() < maximumSpareBuffers)
                spares->buffers.push_back(std::move(const_cast<VideoFrame*>(done)->pixels));
        }
        delete done;
    });
}

} // namespace qv

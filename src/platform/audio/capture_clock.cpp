#include "platform/audio/capture_clock.h"

#include <algorithm>

namespace qv {

CaptureClock::CaptureClock(int sampleRate) : m_sampleRate(std::max(sampleRate, 1)) {}

qint64 CaptureClock::lineTime() const {
    return m_anchorTime + m_framesSinceAnchor * 1'000'000'000 / m_sampleRate;
}

qint64 CaptureClock::place(qint64 measured, qint64 frames) {
    if (!m_anchored) {
        m_anchored = true;
        m_anchorTime = measured;
        m_framesSinceAnchor = 0;
        m_errors.clear();
        m_windowFrames = 0;
    }
    // A device whose latency changed at once (a sink leaving its long first block) is followed
    // at once: two reports in a row that far off are not noise.
    const qint64 error = measured - lineTime();
    if (error > jumpNs || error < -jumpNs) {
        if (++m_farReports >= 2) {
            m_anchorTime += error;
            m_errors.clear();
            m_windowFrames = 0;
            m_farReports = 0;
        }
    } else {
        m_farReports = 0;
    }
    const qint64 timestamp = lineTime();
    m_errors.push_back(measured - timestamp);
    m_framesSinceAnchor += frames;
    m_windowFrames += frames;
    if (m_windowFrames * 1'000'000'000 / m_sampleRate >= windowNs) {
        const auto middle = m_errors.begin() + std::ptrdiff_t(m_errors.size() / 2);
        std::nth_element(m_errors.begin(), middle, m_errors.end());
        // The chunks from the next one on move.
        if (*middle > toleranceNs || *middle < -toleranceNs)
            m_anchorTime += *middle;
        m_errors.clear();
        m_windowFrames = 0;
    }
    return timestamp;
}

void CaptureClock::restart() {
    m_anchored = false;
    m_farReports = 0;
}

} // namespace qv

#include "platform/x11/x11_server_time.h"

#include <algorithm>

namespace qv {

qint64 X11ServerTime::toMonotonic(uint32_t serverTime, qint64 readNs) {
    constexpr qint64 nsPerMs = 1'000'000;
    const qint64 readMs = readNs / nsPerMs;
    qint64 serverMs = 0;
    if (!m_offsetNs) // the wrap nearest before the reading
        serverMs = readMs - qint64(uint32_t(uint64_t(readMs) - serverTime));
    else // events come a little out of order at most
        serverMs = m_lastServerMs + int32_t(serverTime - m_lastServerTime);
    m_lastServerTime = serverTime;
    m_lastServerMs = serverMs;

    const qint64 lag = readNs - serverMs * nsPerMs;
    if (!m_offsetNs)
        m_offsetNs = lag >= 0 && lag < sameClockLagNs ? 0 : lag;
    else if (lag < *m_offsetNs || lag - *m_offsetNs > clockStepNs)
        m_offsetNs = lag;
    // A server time is the millisecond the event happened in: its end is never before the event.
    return std::min(serverMs * nsPerMs + *m_offsetNs + nsPerMs - 1, readNs);
}

} // namespace qv

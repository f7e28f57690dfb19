#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace qv {

// Puts X server times (the milliseconds an event carries, wrapping after 49.7 days) on
// CLOCK_MONOTONIC, so an event keeps the time it happened however late it is read. Xorg and Xvfb
// on Linux count their time on CLOCK_MONOTONIC, so a server of this machine needs no offset;
// a server with a clock of its own (a remote display) is measured by the events themselves: an
// event is read after it happened, so the smallest lag between its server time and its reading
// is the offset of the two clocks.
class X11ServerTime {
public:
    // The monotonic time of an event of `serverTime` read at `readNs`: the end of its
    // millisecond, never after `readNs`.
    qint64 toMonotonic(uint32_t serverTime, qint64 readNs);

    // A first lag below this is the lag of an event of a server on our clock.
    static constexpr qint64 sameClockLagNs = 10'000'000'000;
    // A lag this much longer than the offset means the server's clock was set back.
    static constexpr qint64 clockStepNs = 10'000'000'000;

private:
    std::optional<qint64> m_offsetNs; // monotonic − server time
    uint32_t m_lastServerTime = 0;
    qint64 m_lastServerMs = 0; // m_lastServerTime without the wrapping
};

} // namespace qv

#pragma once

#include <QString>
#include <QtGlobal>

namespace qv {

// The one clock of a recording: CLOCK_MONOTONIC in nanoseconds. Screen frames, audio buffers,
// camera frames and input events are all stamped with it, so they line up without conversion.
qint64 monotonicNanoseconds();

inline constexpr qint64 nanosecondsPerSecond = 1'000'000'000;

inline double nanosecondsToSeconds(qint64 nanoseconds) { return double(nanoseconds) / 1e9; }

// A clock reading in seconds with every digit it needs ("0.5", "1234.5678"): the capture
// times in the log are large.
QString secondsText(qint64 nanoseconds);

// The same clock in seconds, for measuring durations.
inline double monotonicSeconds() { return nanosecondsToSeconds(monotonicNanoseconds()); }

} // namespace qv

#include "base/monotonic_clock.h"

#include <QLocale>

#include <ctime>

namespace qv {

qint64 monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QString secondsText(qint64 nanoseconds) {
    return QString::number(nanosecondsToSeconds(nanoseconds), 'g', QLocale::FloatingPointShortest);
}

} // namespace qv

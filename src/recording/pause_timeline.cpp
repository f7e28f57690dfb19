#include "recording/pause_timeline.h"

#include "base/monotonic_clock.h"

#include <algorithm>

namespace qv {
namespace {

// Time of frame `index` of a buffer that starts at `start`.
qint64 frameTime(qint64 start, qint64 index, int sampleRate) {
    return start + index * nanosecondsPerSecond / sampleRate;
}

// The first frame of the buffer captured at or after `boundary`, within [0, frameCount].
qint64 firstFrameAtOrAfter(qint64 start, qint64 boundary, qint64 frameCount, int sampleRate) {
    if (boundary <= start)
        return 0;
    const qint64 span = boundary - start;
    const qint64 index = (span * sampleRate + nanosecondsPerSecond - 1) / nanosecondsPerSecond;
    return std::min(index, frameCount);
}

} // namespace

void PauseTimeline::pause(qint64 atNs) {
    if (m_openPauseStart || (!m_pauses.isEmpty() && atNs < m_pauses.last().end))
        return;
    m_openPauseStart = atNs;
}

void PauseTimeline::resume(qint64 atNs) {
    if (!m_openPauseStart)
        return;
    const qint64 start = *m_openPauseStart;
    m_openPauseStart.reset();
    if (atNs > start)
        m_pauses.append({start, atNs});
}

qint64 PauseTimeline::offsetAt(qint64 captureNs) const {
    qint64 offset = 0;
    for (const Interval& pause : m_pauses) {
        if (pause.end > captureNs)
            break;
        offset += pause.end - pause.start;
    }
    return offset;
}

std::optional<qint64> PauseTimeline::map(qint64 captureNs) const {
    if (m_openPauseStart && captureNs >= *m_openPauseStart)
        return std::nullopt;
    for (const Interval& pause : m_pauses) {
        if (captureNs >= pause.start && captureNs < pause.end)
            return std::nullopt;
    }
    return captureNs - offsetAt(captureNs);
}

QList<PauseTimeline::AudioPiece> PauseTimeline::mapAudio(qint64 captureNs, qint64 frameCount, int sampleRate) const {
    QList<AudioPiece> pieces;
    if (frameCount <= 0 || sampleRate <= 0)
        return pieces;
    QList<Interval> pauses = m_pauses;
    // The running pause reaches just past the buffer: an end far beyond it would overflow the
    // frame arithmetic.
    if (m_openPauseStart)
        pauses.append({*m_openPauseStart,
                       std::max(*m_openPauseStart, frameTime(captureNs, frameCount, sampleRate)) + 1});
    qint64 index = 0;
    while (index < frameCount) {
        const qint64 time = frameTime(captureNs, index, sampleRate);
        const auto inside = std::find_if(pauses.cbegin(), pauses.cend(), [time](const Interval& pause) {
            return time >= pause.start && time < pause.end;
        });
        if (inside != pauses.cend()) {
            index = std::max(index + 1, firstFrameAtOrAfter(captureNs, inside->end, frameCount, sampleRate));
            continue;
        }
        const auto next = std::find_if(pauses.cbegin(), pauses.cend(), [time](const Interval& pause) { return pause.start > time; });
        const qint64 end = next == pauses.cend() ? frameCount
                                                 : std::max(index + 1, firstFrameAtOrAfter(captureNs, next->start, frameCount, sampleRate));
        pieces.append({index, end - index, time - offsetAt(time)});
        index = end;
    }
    return pieces;
}

qint64 PauseTimeline::pausedTotal(qint64 nowNs) const {
    qint64 total = 0;
    for (const Interval& pause : m_pauses)
        total += pause.end - pause.start;
    if (m_openPauseStart && nowNs > *m_openPauseStart)
        total += nowNs - *m_openPauseStart;
    return total;
}

} // namespace qv

#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

namespace qv {

// The pauses of one recording on the recording clock (CLOCK_MONOTONIC nanoseconds), and the
// mapping of capture times onto the recording's time line, on which the paused spans are cut
// out. Every source (screen, camera, system audio, microphone, input events) maps its own
// capture times through the same pauses, so all files stay aligned after a resume: what was
// captured at the resume lands, in every file, where the pause began.
class PauseTimeline {
public:
    struct Interval {
        qint64 start = 0;
        qint64 end = 0; // exclusive
        friend bool operator==(const Interval&, const Interval&) = default;
    };

    // A run of samples that lies outside every pause.
    struct AudioPiece {
        qint64 firstFrame = 0; // index of the piece's first frame in the buffer
        qint64 frameCount = 0;
        qint64 timelineTime = 0; // mapped time of that first frame
        friend bool operator==(const AudioPiece&, const AudioPiece&) = default;
    };

    // Starts a pause at the time; ignored while paused or when earlier than the last resume.
    void pause(qint64 atNs);
    // Ends the running pause at the time (not before its start); ignored when not paused.
    void resume(qint64 atNs);
    bool isPaused() const { return m_openPauseStart.has_value(); }
    const QList<Interval>& pauses() const { return m_pauses; }

    // The paused time accumulated up to the capture time: the length of every pause that ended
    // at or before it.
    qint64 offsetAt(qint64 captureNs) const;
    // The capture time moved back by the pauses before it; none when it lies inside a pause
    // (a running one included): such samples are dropped.
    std::optional<qint64> map(qint64 captureNs) const;
    // Splits a buffer of `frameCount` frames at `sampleRate` starting at `captureNs` into the
    // pieces outside the pauses, cut to the frame.
    QList<AudioPiece> mapAudio(qint64 captureNs, qint64 frameCount, int sampleRate) const;
    // Paused time up to `nowNs`, the running pause included.
    qint64 pausedTotal(qint64 nowNs) const;

private:
    QList<Interval> m_pauses; // closed, in order
    std::optional<qint64> m_openPauseStart;
};

} // namespace qv

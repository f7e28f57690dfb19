#pragma once

#include "base/serial_queue.h"
#include "recording/recording_source.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace qv {

// What a source does with one sample, as the start protocol decides it.
struct SampleAdmission {
    enum class Action {
        drop,         // not yet (other sources are not ready, or the recording has no start yet), or the source is not taking part
        startSession, // start the writer session at `origin`, then write the sample
        write,        // the session runs: write the sample
    };
    Action action = Action::drop;
    // The recording's start (the capture time of the screen's first written frame) for
    // startSession and write.
    qint64 origin = 0;
};

// The per-source start protocol of a recording, shared by every source: each source registers
// as preparing when it starts and becomes ready on its first sample. The screen's first frame
// fixes the recording's start at once, without waiting for the others, so nothing the user does
// after the start request is lost; every other source starts its session at that same time when
// it delivers, so all files begin together (an audio file with silence up to its first sample).
//
// Every operation runs synchronously on the serial queue "RecordingStateManager.queue" and is
// safe from any thread.
class RecordingStateManager {
public:
    static RecordingStateManager& shared();
    RecordingStateManager();

    void setState(const SourceState& state, RecordingSource source);
    // None when the source has no state (it takes no part).
    std::optional<SourceState> state(RecordingSource source) const;

    // The recording's start: the capture time at which the screen writer's session started.
    // Input events and every other writer count from it. None until the screen starts.
    void setRecordingTime(qint64 captureNs);
    std::optional<qint64> recordingTime() const;

    // The start protocol for one sample of `source` captured at `captureNs` (already known to
    // lie outside any pause): preparing → ready on the first sample; ready → recording (the
    // screen fixes the recording's start with its sample and starts the elapsed-time clock
    // there, the other sources wait for that start). A recording source writes whatever the
    // others do.
    SampleAdmission admit(RecordingSource source, qint64 captureNs);

    // Sources still preparing (nothing delivered yet).
    QList<RecordingSource> preparingSources() const;

    // The elapsed-time clock (CLOCK_MONOTONIC ns at which the recording counts as started).
    std::optional<qint64> startTime() const;
    void setStartTime(std::optional<qint64> startNs);

    // Forgets every source, the recording's start and the elapsed-time clock.
    void reset();

    // Elapsed recording time "HH:MM:SS": "00:00:00" before the screen's first frame, frozen at the
    // last value while paused (SCContext::lastElapsedSeconds), counted from startTime() otherwise.
    QString recordingDurationText();

    // For tests: the clock read by recordingDurationText().
    void setClock(std::function<qint64()> clock);

private:
    mutable SerialQueue m_queue{"RecordingStateManager.queue"};
    std::map<RecordingSource, SourceState> m_states;
    std::set<RecordingSource> m_warnedErrors;
    std::optional<qint64> m_recordingTime;
    std::optional<qint64> m_startTime;
    std::function<qint64()> m_clock;
};

// "HH:MM:SS" of whole seconds (hours not capped at 24).
QString formatElapsedTime(double seconds);

} // namespace qv

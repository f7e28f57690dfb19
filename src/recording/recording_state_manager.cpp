#include "recording/recording_state_manager.h"

#include "base/logging.h"
#include "base/monotonic_clock.h"
#include "recording/recording_pause_state.h"
#include "recording/sc_context.h"

#include <cmath>

namespace qv {

RecordingStateManager& RecordingStateManager::shared() {
    static RecordingStateManager* manager = new RecordingStateManager;
    return *manager;
}

RecordingStateManager::RecordingStateManager() : m_clock(monotonicNanoseconds) {}

void RecordingStateManager::setState(const SourceState& state, RecordingSource source) {
    m_queue.sync([&] {
        m_states.insert_or_assign(source, state);
        if (!state.is(SourceState::Kind::error))
            m_warnedErrors.erase(source);
        else if (m_warnedErrors.insert(source).second)
            QV_LOG_WARNING("The {} source failed and is left out of the recording: {}", recordingSourceName(source),
                           state.failure ? state.failure->message : QString());
    });
}

std::optional<SourceState> RecordingStateManager::state(RecordingSource source) const {
    std::optional<SourceState> result;
    m_queue.sync([&] {
        if (const auto found = m_states.find(source); found != m_states.end())
            result = found->second;
    });
    return result;
}

void RecordingStateManager::setRecordingTime(qint64 captureNs) {
    m_queue.sync([&] { m_recordingTime = captureNs; });
}

std::optional<qint64> RecordingStateManager::recordingTime() const {
    std::optional<qint64> time;
    m_queue.sync([&] { time = m_recordingTime; });
    return time;
}

SampleAdmission RecordingStateManager::admit(RecordingSource source, qint64 captureNs) {
    SampleAdmission admission;
    m_queue.sync([&] {
        const auto found = m_states.find(source);
        if (found == m_states.end())
            return;
        SourceState& state = found->second;
        if (state.is(SourceState::Kind::preparing))
            state = SourceState::ready();
        if (state.is(SourceState::Kind::recording)) {
            // Once writing, a source goes on whatever the others do.
            if (m_recordingTime)
                admission = {SampleAdmission::Action::write, *m_recordingTime};
            return;
        }
        if (!state.is(SourceState::Kind::ready))
            return;
        // The screen's first frame starts the recording at once: waiting for the other sources
        // lost what the user did in the first second. They join at that start when they
        // deliver (the audio files begin with silence up to their first sample).
        if (source == RecordingSource::screen && !m_recordingTime) {
            m_recordingTime = captureNs;
            m_startTime = captureNs; // the elapsed time counts from the files' first frame
        }
        if (!m_recordingTime)
            return;
        state = SourceState::recording();
        admission = {SampleAdmission::Action::startSession, *m_recordingTime};
    });
    return admission;
}

QList<RecordingSource> RecordingStateManager::preparingSources() const {
    QList<RecordingSource> sources;
    m_queue.sync([&] {
        for (const auto& [source, state] : m_states) {
            if (state.is(SourceState::Kind::preparing))
                sources.append(source);
        }
    });
    return sources;
}

std::optional<qint64> RecordingStateManager::startTime() const {
    std::optional<qint64> time;
    m_queue.sync([&] { time = m_startTime; });
    return time;
}

void RecordingStateManager::setStartTime(std::optional<qint64> startNs) {
    m_queue.sync([&] { m_startTime = startNs; });
}

void RecordingStateManager::reset() {
    m_queue.sync([&] {
        m_states.clear();
        m_warnedErrors.clear();
        m_recordingTime.reset();
        m_startTime.reset();
    });
}

QString RecordingStateManager::recordingDurationText() {
    const std::optional<qint64> start = startTime();
    if (!start)
        return formatElapsedTime(0);
    if (RecordingPauseState::shared().isPaused())
        return formatElapsedTime(SCContext::lastElapsedSeconds());
    const double elapsed = nanosecondsToSeconds(m_clock() - *start);
    SCContext::setLastElapsedSeconds(elapsed);
    return formatElapsedTime(elapsed);
}

void RecordingStateManager::setClock(std::function<qint64()> clock) {
    m_queue.sync([&] { m_clock = std::move(clock); });
}

QString formatElapsedTime(double seconds) {
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace qv

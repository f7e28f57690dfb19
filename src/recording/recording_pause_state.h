#pragma once

#include <QObject>

#include <atomic>

namespace qv {

// The process-wide pause flag of the recording, for the recorder windows (bind to isPaused) and
// for the capture threads (read isPaused() from any thread). Only the engine changes it.
class RecordingPauseState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)

public:
    static RecordingPauseState& shared();

    bool isPaused() const { return m_paused.load(); }
    // Schedules the change on the main thread: the flag changes, and isPausedChanged is
    // emitted, when the main event loop runs it, not before this returns.
    void setPaused(bool paused);

signals:
    void isPausedChanged(bool isPaused);

private:
    RecordingPauseState() = default;
    void apply(bool paused);

    std::atomic<bool> m_paused{false};
};

} // namespace qv

#include "recording/recording_pause_state.h"

#include "base/main_thread.h"

#include <QCoreApplication>

namespace qv {

RecordingPauseState& RecordingPauseState::shared() {
    static RecordingPauseState* state = [] {
        auto* created = new RecordingPauseState;
        if (QCoreApplication* application = QCoreApplication::instance())
            created->moveToThread(application->thread());
        return created;
    }();
    return *state;
}

void RecordingPauseState::setPaused(bool paused) {
    runOnMainThread([this, paused] { apply(paused); });
}

void RecordingPauseState::apply(bool paused) {
    if (m_paused.exchange(paused) != paused)
        emit isPausedChanged(paused);
}

} // namespace qv

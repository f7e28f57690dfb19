#include "recording/microphone_status_button.h"

#include <algorithm>

namespace qv {

MicStatusButton::MicStatusButton(double size, double cornerRadius, double threshold)
    : m_size(size), m_cornerRadius(cornerRadius), m_threshold(threshold) {}

void MicStatusButton::setSelectedMic(const std::optional<AudioDevice>& microphone) {
    const auto id = [](const std::optional<AudioDevice>& device) { return device ? std::optional(device->id) : std::nullopt; };
    if (id(microphone) != id(m_selectedMic)) {
        m_belowSince.reset();
        m_isSilent = false;
    }
    m_selectedMic = microphone;
}

void MicStatusButton::setLevel(double level, Clock::time_point now) {
    m_level = level;
    if (!m_selectedMic) {
        m_belowSince.reset();
        m_isSilent = false;
    } else if (level < m_threshold) {
        if (!m_belowSince)
            m_belowSince = now;
        else if (now - *m_belowSince >= holdDuration)
            m_isSilent = true;
    } else {
        m_belowSince.reset();
        m_isSilent = false;
    }
}

void MicStatusButton::setUnmeasured() {
    m_level = 0;
    m_belowSince.reset();
    m_isSilent = false;
}

MicRecordButtonInputs MicStatusButton::buttonInputs() const {
    MicRecordButtonInputs inputs;
    inputs.size = m_size;
    inputs.cornerRadius = m_cornerRadius;
    inputs.brandColor = accentColor;
    if (!m_selectedMic) {
        inputs.state = MicRecordButtonState::disabled;
        inputs.level = 0;
        inputs.symbolName = QStringLiteral("mic.slash.fill");
        return inputs;
    }
    inputs.state = m_isSilent ? MicRecordButtonState::silent
                   : m_recordingState == RecordingUIState::idle ? MicRecordButtonState::listening
                                                                 : MicRecordButtonState::recording;
    inputs.level = std::clamp(m_level, 0.0, 1.0);
    inputs.symbolName = QStringLiteral("mic.fill");
    inputs.tint = accentColor;
    return inputs;
}

} // namespace qv

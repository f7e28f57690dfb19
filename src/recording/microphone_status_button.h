#pragma once

#include "recording/audio_device_manager.h"

#include <QColor>
#include <QString>

#include <chrono>
#include <optional>

namespace qv {

// The launcher's recording state, as the microphone button reads it.
enum class RecordingUIState { error, idle, preparingToRecord, recording, preparingToStop, completed };

// What the recorder's microphone button view draws.
enum class MicRecordButtonState { idle, listening, recording, silent, muted, disabled, permissionDenied };

struct MicRecordButtonInputs {
    double size = 30;
    double cornerRadius = 6; // a rounded square
    MicRecordButtonState state = MicRecordButtonState::disabled;
    double level = 0;        // 0 to 1
    QString symbolName;      // "mic.fill" or "mic.slash.fill"
    // The symbol's colour; invalid means the desktop's secondary text colour.
    QColor tint;
    QColor brandColor;
    // The localisation key of what a screen reader says of the tile; empty: the microphone's
    // word for the state. A tile of another source (the system audio) names its own.
    QString accessibilityKey;

    friend bool operator==(const MicRecordButtonInputs&, const MicRecordButtonInputs&) = default;
};

// The small square microphone indicator of the launcher, without its drawing: whether a
// microphone is chosen, whether the recorder is idle, the live level, and a warning once the
// chosen microphone has given only near-silence for two seconds. The view feeds it every tick of
// the level meter and draws buttonInputs().
class MicStatusButton {
public:
    using Clock = std::chrono::steady_clock;

    explicit MicStatusButton(double size = 30, double cornerRadius = 6, double threshold = 0.001);

    // A change of the chosen microphone (another one, or none) clears the warning.
    void setSelectedMic(const std::optional<AudioDevice>& microphone);
    void setRecordingState(RecordingUIState state) { m_recordingState = state; }
    // The level meter's value at `now`, given on every tick of the meter. Below the threshold
    // for two seconds, with nothing louder between, turns the warning on; anything at or above
    // it, or no microphone, turns it off.
    void setLevel(double level, Clock::time_point now = Clock::now());
    // No meter runs (a recording has the microphone): level 0, and no silence to warn of.
    void setUnmeasured();

    bool isSilent() const { return m_isSilent; }
    MicRecordButtonInputs buttonInputs() const;

    static constexpr std::chrono::duration<double> holdDuration{2.0};
    static inline const QColor accentColor{0x63, 0x66, 0xF1};

private:
    double m_size;
    double m_cornerRadius;
    double m_threshold;
    std::optional<AudioDevice> m_selectedMic;
    RecordingUIState m_recordingState = RecordingUIState::idle;
    double m_level = 0;
    std::optional<Clock::time_point> m_belowSince;
    bool m_isSilent = false;
};

} // namespace qv

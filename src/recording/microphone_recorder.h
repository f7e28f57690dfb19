#pragma once

#include "platform/audio/audio_source.h"
#include "recording/audio_device_manager.h"
#include "recording/optional_sources.h"
#include "recording/recording_state_manager.h"

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// Captures the chosen microphone for "recorded_output_mic.m4a", in the microphone's own format,
// handing its buffers to the engine's sink (the engine's track converts them to the file's AAC
// 44.1 kHz stereo). It is the `microphone` source of the start protocol: preparing from the
// set-up, ready with its first buffer. A microphone that cannot be opened, or that goes away
// during the recording, drops out of the recording with a warning: the other sources start
// and go on without it.
class MicrophoneRecorder final : public MicrophoneRecording {
public:
    using SourceFactory = std::function<std::unique_ptr<AudioSource>()>;

    // The recorder of the process, capturing through PulseAudio.
    static std::shared_ptr<MicrophoneRecorder> shared();

    MicrophoneRecorder(SourceFactory makeSource, AudioDeviceManager& devices = AudioDeviceManager::shared(),
                       RecordingStateManager& states = RecordingStateManager::shared());
    ~MicrophoneRecorder() override;

    void setupAudioCapture() override;
    void startCapture(BufferSink sink) override;
    void stopCapture() override;
    bool isCapturing() const;

private:
    void dropOut(RecordError kind, const QString& reason);
    bool dropOutIfDenied(const Error& error);

    SourceFactory m_makeSource;
    AudioDeviceManager& m_devices;
    RecordingStateManager& m_states;
    std::optional<AudioDevice> m_device;
    std::unique_ptr<AudioSource> m_source;
};

} // namespace qv

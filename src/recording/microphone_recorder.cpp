#include "recording/microphone_recorder.h"

#include "base/logging.h"
#include "platform/audio/pulse_audio_source.h"
#include "recording/sc_context.h"

namespace qv {

std::shared_ptr<MicrophoneRecorder> MicrophoneRecorder::shared() {
    static const std::shared_ptr<MicrophoneRecorder> recorder =
        std::make_shared<MicrophoneRecorder>([] { return std::make_unique<PulseAudioSource>(); });
    return recorder;
}

MicrophoneRecorder::MicrophoneRecorder(SourceFactory makeSource, AudioDeviceManager& devices,
                                       RecordingStateManager& states)
    : m_makeSource(std::move(makeSource)), m_devices(devices), m_states(states) {}

MicrophoneRecorder::~MicrophoneRecorder() {
    if (m_source)
        m_source->stop();
}

void MicrophoneRecorder::setupAudioCapture() {
    stopCapture();
    m_source.reset();
    m_states.setState(SourceState::preparing(), RecordingSource::microphone);
    const Expected<std::optional<AudioDevice>> device = m_devices.lookUpSelectedDevice();
    if (!device && dropOutIfDenied(device.error()))
        return;
    m_device = device.valueOr(std::nullopt);
    if (!m_device) {
        QV_LOG_ERROR("Unable to access microphone");
        dropOut(RecordError::invalidDevice,
                device ? QStringLiteral("no microphone is chosen, or the chosen one is gone") : device.error().message);
        return;
    }
    m_source = m_makeSource();
}

void MicrophoneRecorder::startCapture(BufferSink sink) {
    if (!m_source || m_source->isRunning())
        return;
    AudioCaptureSettings settings;
    settings.deviceId = m_device->id;
    settings.streamName = QStringLiteral("Quorvex microphone");
    const Status started = m_source->start(
        settings, std::move(sink),
        [](const Error& error) {
            QV_LOG_WARNING("The microphone drops out of the recording: {}", error.message);
            SCContext::reportSourceFailure(RecordingSource::microphone, error);
        });
    if (!started) {
        if (!dropOutIfDenied(started.error())) {
            QV_LOG_ERROR("Unable to create audio input: {}", started.error().message);
            dropOut(RecordError::setupFailed, started.error().message);
        }
        m_source.reset();
        return;
    }
    QV_LOG_INFO("Audio format: {} Hz, {} channels, from {}", m_source->sampleRate(), m_source->channels(), m_device->name);
    QV_LOG_INFO("Audio enabled: {}", m_source->isRunning());
    QV_LOG_INFO("Audio active: {}", m_source->isDeviceActive());
}

void MicrophoneRecorder::stopCapture() {
    if (!m_source)
        return;
    const bool capturing = m_source->isRunning();
    // Also a capture that ended by itself: once stop() returns, its sink is never called again.
    m_source->stop();
    if (capturing)
        m_states.setState(SourceState::notStarted(), RecordingSource::microphone);
}

bool MicrophoneRecorder::isCapturing() const {
    return m_source && m_source->isRunning();
}

// The sound server refused us (a sandbox, its policy, a wrong cookie): no device will do.
bool MicrophoneRecorder::dropOutIfDenied(const Error& error) {
    if (!isAudioAccessDenied(error))
        return false;
    QV_LOG_ERROR("Microphone access denied");
    dropOut(RecordError::deviceAccessDenied, error.message);
    return true;
}

// The engine logs the failure and lists it among the recording's problems.
void MicrophoneRecorder::dropOut(RecordError kind, const QString& reason) {
    const Error error = recordError(kind, reason);
    m_states.setState(SourceState::error(error), RecordingSource::microphone);
    SCContext::reportSourceFailure(RecordingSource::microphone, error);
}

} // namespace qv

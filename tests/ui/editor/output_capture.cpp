#include "ui/editor/output_capture.h"

#include "platform/audio/pulse_audio_source.h"

#include <gtest/gtest.h>

#include <mutex>

namespace qv::test {

struct OutputCapture::State {
    PulseAudioSource source;
    mutable std::mutex mutex;
    std::vector<float> samples;
};

OutputCapture::OutputCapture() : m_state(std::make_unique<State>()) {
    const Status started = m_state->source.start(
        {AudioCaptureSettings::systemAudioDeviceId, 48000, 1, 20, QStringLiteral("editor test")},
        [state = m_state.get()](AudioBufferPtr buffer) {
            const std::lock_guard lock(state->mutex);
            state->samples.insert(state->samples.end(), buffer->samples.begin(), buffer->samples.end());
        },
        [](const Error&) {});
    EXPECT_TRUE(started) << started.error().description().toStdString();
}

OutputCapture::~OutputCapture() {
    m_state->source.stop();
}

std::vector<float> OutputCapture::samples() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->samples;
}

} // namespace qv::test

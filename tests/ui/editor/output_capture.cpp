#include "ui/editor/output_capture.h"

#include "platform/audio/pulse_audio_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace qv::test {

namespace {

constexpr int sampleRate = 48000;

} // namespace

struct OutputCapture::State {
    PulseAudioSource source;
    mutable std::mutex mutex;
    std::vector<float> samples;

    size_t count() const {
        const std::lock_guard lock(mutex);
        return samples.size();
    }
};

OutputCapture::OutputCapture() : m_state(std::make_unique<State>()) {
    const Status started = m_state->source.start(
        {AudioCaptureSettings::systemAudioDeviceId, sampleRate, 1, 20, QStringLiteral("editor test")},
        [state = m_state.get()](AudioBufferPtr buffer) {
            const std::lock_guard lock(state->mutex);
            state->samples.insert(state->samples.end(), buffer->samples.begin(), buffer->samples.end());
        },
        [](const Error&) {});
    EXPECT_TRUE(started) << started.error().description().toStdString();
    if (started)
        waitUntilStreaming();
}

// An idle null sink renders up to two seconds ahead of the clock; its monitor gives nothing
// new until the clock has caught up, and a capture started in that time would miss what is
// played next. Once the monitor keeps pace with the clock (this stream asks for a short
// latency, so the sink renders in small steps from then on), the capture starts anew.
void OutputCapture::waitUntilStreaming() {
    using Clock = std::chrono::steady_clock;
    constexpr auto window = std::chrono::milliseconds(200);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        const size_t before = m_state->count();
        std::this_thread::sleep_for(window);
        const size_t received = m_state->count() - before;
        if (received >= size_t(sampleRate) * 3 / 4 * window.count() / 1000)
            break;
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "the default output's monitor delivers no sound";
            break;
        }
    }
    const std::lock_guard lock(m_state->mutex);
    m_state->samples.clear();
}

OutputCapture::~OutputCapture() {
    m_state->source.stop();
}

std::vector<float> OutputCapture::samples() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->samples;
}

} // namespace qv::test

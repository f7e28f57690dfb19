#pragma once

#include "platform/audio/audio_source.h"

#include <memory>

namespace qv {

// Audio capture through a PulseAudio record stream (pipewire-pulse included): a microphone
// (a source), or the system audio (the default sink's monitor source). Time stamps come from
// the stream's latency reports (for a monitor: when the sink plays the audio), held to one line
// by sample count (CaptureClock); an overrun places the next buffer anew. A capture never moves
// to another device, except that the system audio takes the new default output's monitor when
// its output goes; with no output left it ends.
class PulseAudioSource final : public AudioSource {
public:
    PulseAudioSource();
    ~PulseAudioSource() override; // stops a running capture

    Status start(const AudioCaptureSettings& settings, BufferHandler onBuffer, ErrorHandler onError) override;
    void stop() override;
    bool isRunning() const override;
    bool isDeviceActive() const override;
    int sampleRate() const override;
    int channels() const override;
    // The source the server connected (the monitor's real name for the system audio).
    QString deviceName() const;

private:
    class Stream;
    std::unique_ptr<Stream> m_stream;
};

} // namespace qv

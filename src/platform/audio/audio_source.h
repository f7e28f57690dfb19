#pragma once

#include "base/expected.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

// The codes of the audio backend's errors (domains "PulseAudio" and "AudioCapture").
enum class AudioErrorCode {
    failed = 1,
    // The sound server refused the client or its stream: a sandbox's portal or the server's
    // policy denies access, or the client's credentials do not match the server's.
    accessDenied = 2,
    // The device a running capture recorded went away: unplugged, or its module unloaded.
    deviceGone = 3,
    // The sound output whose sound a running capture recorded (the system audio) went away.
    outputGone = 4,
};

// The code of an error of the audio backend; none for other errors.
inline std::optional<AudioErrorCode> audioErrorCode(const Error& error) {
    if (error.domain != QLatin1String("PulseAudio") && error.domain != QLatin1String("AudioCapture"))
        return std::nullopt;
    return AudioErrorCode(error.code);
}

inline bool isAudioAccessDenied(const Error& error) {
    return audioErrorCode(error) == AudioErrorCode::accessDenied;
}

// A run of captured audio frames.
struct AudioBuffer {
    // CLOCK_MONOTONIC nanoseconds (qv::monotonicNanoseconds) at which the first frame was
    // captured by the device, corrected for the latency between the device and us. Consecutive
    // buffers of a capture are contiguous: each starts where the previous one ends (timestamp +
    // duration()), except after a gap in the capture (an overrun, a suspended device), which
    // shows as a jump.
    qint64 timestamp = 0;
    int sampleRate = 0;
    int channels = 0;
    // Interleaved 32-bit float samples, full scale ±1; frameCount() * channels values.
    std::vector<float> samples;

    int frameCount() const { return channels > 0 ? int(samples.size()) / channels : 0; }
    qint64 duration() const { return sampleRate > 0 ? qint64(frameCount()) * 1'000'000'000 / sampleRate : 0; }
};

using AudioBufferPtr = std::shared_ptr<const AudioBuffer>;

struct AudioCaptureSettings {
    // The device to record: an AudioInputDevice::id (a PulseAudio source name), a monitor source
    // name, or systemAudioDeviceId for what the default output plays.
    QString deviceId;
    // 0 takes the device's own rate or channel count (a microphone "in its format"); other
    // values are converted to by the sound server.
    int sampleRate = 0;
    int channels = 0;
    // Audio per buffer, which is also roughly the delivery latency.
    int bufferMilliseconds = 20;
    // How the stream is named in the desktop's sound settings.
    QString streamName = QStringLiteral("Quorvex recording");

    // The monitor of the default output device: the system audio.
    static inline const QString systemAudioDeviceId = QStringLiteral("@DEFAULT_MONITOR@");
    // System audio as recordings take it: 48 kHz stereo.
    static AudioCaptureSettings systemAudio() {
        return {systemAudioDeviceId, 48000, 2, 20, QStringLiteral("Quorvex system audio")};
    }
};

// A running audio capture from one device.
class AudioSource {
public:
    // Called for every buffer on the sound server's thread; keep it short (hand the buffer to a
    // queue) and never call stop() from it.
    using BufferHandler = std::function<void(AudioBufferPtr)>;
    // Called once on the sound server's thread when the capture ends by itself (the device went
    // away, the server stopped); no buffer follows. Call stop() afterwards from another thread.
    using ErrorHandler = std::function<void(const Error&)>;

    virtual ~AudioSource() = default;

    // Starts capturing. Fails, without starting, when the server or the device is missing.
    // Call start and stop from one controlling thread.
    virtual Status start(const AudioCaptureSettings& settings, BufferHandler onBuffer, ErrorHandler onError) = 0;
    // Stops; no handler runs after it returns.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Whether the device delivers audio now: false while the sound server holds it suspended,
    // and when stopped.
    virtual bool isDeviceActive() const = 0;
    // Rate and channel count of the buffers of the started capture; 0 when stopped.
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
};

} // namespace qv

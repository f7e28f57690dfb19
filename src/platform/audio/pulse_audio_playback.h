#pragma once

#include "base/expected.h"

#include <QString>

#include <functional>
#include <memory>

namespace qv {

// A PulseAudio playback stream of interleaved 32-bit float samples to the default output
// (works the same against pipewire-pulse). The stream pulls its samples: `fill` runs on the
// sound server connection's own thread whenever the stream wants more and returns how many
// samples per channel it wrote (fewer than asked is silence for the rest). Starts corked;
// play() and pause() uncork and cork it, flush() drops what is queued (after a jump).
class PulseAudioPlayback {
public:
    using Fill = std::function<qint64(float* samples, qint64 frames)>;

    static Expected<std::unique_ptr<PulseAudioPlayback>> open(const QString& streamName, int sampleRate, int channels,
                                                              Fill fill);
    ~PulseAudioPlayback();
    PulseAudioPlayback(const PulseAudioPlayback&) = delete;
    PulseAudioPlayback& operator=(const PulseAudioPlayback&) = delete;

    void play();
    void pause();
    void flush();
    bool isPlaying() const;

private:
    class Stream;
    explicit PulseAudioPlayback(std::unique_ptr<Stream> stream);
    std::unique_ptr<Stream> m_stream;
};

} // namespace qv

#pragma once

#include "platform/audio/audio_source.h"
#include "recording/audio_device_manager.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class SerialQueue;

// The launcher's microphone level meter, outside any recording: a small capture of its own on
// the chosen microphone (8 kHz mono), turned buffer by buffer into a loudness between 0 and 1
// with a fast attack and a slow release, and published twenty times a second. Lives on the main
// thread; the capture opens and closes on the queue "MicLevelMonitor.session", so the window
// never waits for the sound server. Nothing fails visibly: a microphone that cannot be opened
// leaves the meter at 0.
class MicLevelMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(double level READ level NOTIFY levelChanged)

public:
    using SourceFactory = std::function<std::unique_ptr<AudioSource>()>;

    explicit MicLevelMonitor(QObject* parent = nullptr); // measures through PulseAudio
    explicit MicLevelMonitor(SourceFactory makeSource, QObject* parent = nullptr);
    ~MicLevelMonitor() override; // stops

    // Starts metering the device, or restarts on another one; the same device running already
    // changes nothing; none stops.
    void start(const std::optional<AudioDevice>& device);
    // Stops and shows 0.
    void stop();
    double level() const { return m_level; }

    // The loudness of one buffer: its root mean square in dBFS, mapped from −60 dB (0) to 0 dB
    // (1) and clamped (AudioLevelMeter); none for a buffer of fewer than four samples.
    static std::optional<double> bufferLevel(const float* samples, size_t count);
    // The next smoothed level: rises by 20 % and falls by 8 % of the difference per buffer.
    static double smoothedLevel(double previous, double value);

    static constexpr int publishIntervalMilliseconds = 50;

signals:
    void levelChanged(double level);
    // Every tick of the meter while it runs, changed or not: a level that stays at 0 is news too
    // (the silence warning counts how long it lasts).
    void levelMeasured(double level);

private:
    void publish();

    SourceFactory m_makeSource;
    std::unique_ptr<SerialQueue> m_session;
    QTimer m_publishTimer;
    double m_level = 0;
    std::atomic<double> m_pendingLevel{0};
    // Owned by the session queue:
    std::unique_ptr<AudioSource> m_source;
    std::optional<QString> m_currentDeviceId;
    // Written only by the capture's thread while it runs:
    double m_smoothingLevel = 0;
};

} // namespace qv

#include "recording/mic_level_monitor.h"

#include "base/logging.h"
#include "base/serial_queue.h"
#include "platform/audio/audio_level_meter.h"
#include "platform/audio/pulse_audio_source.h"

namespace qv {

MicLevelMonitor::MicLevelMonitor(QObject* parent)
    : MicLevelMonitor([] { return std::make_unique<PulseAudioSource>(); }, parent) {}

MicLevelMonitor::MicLevelMonitor(SourceFactory makeSource, QObject* parent)
    : QObject(parent), m_makeSource(std::move(makeSource)),
      m_session(std::make_unique<SerialQueue>("MicLevelMonitor.session")) {
    m_publishTimer.setInterval(publishIntervalMilliseconds);
    connect(&m_publishTimer, &QTimer::timeout, this, &MicLevelMonitor::publish);
}

MicLevelMonitor::~MicLevelMonitor() {
    m_session->sync([this] {
        if (m_source)
            m_source->stop();
    });
    m_session.reset();
}

std::optional<double> MicLevelMonitor::bufferLevel(const float* samples, size_t count) {
    if (count < 4)
        return std::nullopt;
    return AudioLevelMeter::meterPosition(AudioLevelMeter::measure(std::span(samples, count)).rms);
}

double MicLevelMonitor::smoothedLevel(double previous, double value) {
    const float factor = value > previous ? 0.2f : 0.08f;
    return double(float(value) * factor + (1 - factor) * float(previous));
}

void MicLevelMonitor::start(const std::optional<AudioDevice>& device) {
    if (!device) {
        stop();
        return;
    }
    bool alreadyRunning = false;
    m_session->sync([&] { alreadyRunning = m_source && m_source->isRunning() && m_currentDeviceId == device->id; });
    if (alreadyRunning)
        return;
    stop();
    m_publishTimer.start();
    m_session->async([this, id = device->id] {
        auto source = m_makeSource();
        AudioCaptureSettings settings{id, 8000, 1, 20, QStringLiteral("Quorvex level meter")};
        const Status started = source->start(
            settings,
            [this](AudioBufferPtr buffer) {
                if (const std::optional<double> value = bufferLevel(buffer->samples.data(), buffer->samples.size())) {
                    m_smoothingLevel = smoothedLevel(m_smoothingLevel, *value);
                    m_pendingLevel = m_smoothingLevel;
                }
            },
            [](const Error& error) { QV_LOG_DEBUG("The level meter's microphone stopped: {}", error.message); });
        if (!started) {
            QV_LOG_DEBUG("The level meter cannot open the microphone: {}", started.error().message);
            return;
        }
        m_source = std::move(source);
        m_currentDeviceId = id;
    });
}

void MicLevelMonitor::stop() {
    m_publishTimer.stop();
    m_session->sync([this] {
        if (m_source)
            m_source->stop();
        m_source.reset();
        m_currentDeviceId.reset();
        // No buffer comes any more: the smoothing starts over.
        m_smoothingLevel = 0;
        m_pendingLevel = 0;
    });
    if (m_level != 0) {
        m_level = 0;
        emit levelChanged(m_level);
    }
}

void MicLevelMonitor::publish() {
    const double pending = m_pendingLevel;
    if (pending != m_level) {
        m_level = pending;
        emit levelChanged(m_level);
    }
    emit levelMeasured(m_level);
}

} // namespace qv

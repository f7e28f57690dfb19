#include "platform/audio/pulse_audio_source.h"

#include "base/logging.h"
#include "base/monotonic_clock.h"
#include "platform/audio/capture_clock.h"
#include "platform/audio/pulse_connection.h"

#include <pulse/stream.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <optional>
#include <utility>

namespace qv {
namespace {

Error audioError(const QString& message, int code = int(AudioErrorCode::failed)) {
    return Error{QStringLiteral("AudioCapture"), code, message};
}

} // namespace

class PulseAudioSource::Stream {
public:
    Stream(std::unique_ptr<pulse::PulseConnection> connection, BufferHandler onBuffer, ErrorHandler onError)
        : m_connection(std::move(connection)), m_onBuffer(std::move(onBuffer)), m_onError(std::move(onError)) {}

    ~Stream() {
        if (m_stream) {
            pulse::PulseConnection::Lock lock(*m_connection);
            pulse::PulseConnection::closeStream(m_stream);
        }
        m_connection.reset(); // joins the mainloop thread: no callback runs after this
        if (m_sampleRate > 0)
            QV_LOG_INFO("Audio capture from {} stopped", m_deviceName);
    }

    Status connect(const AudioCaptureSettings& settings) {
        pulse::PulseConnection::Lock lock(*m_connection);
        m_settings = settings;
        m_recordsOutput = settings.deviceId == AudioCaptureSettings::systemAudioDeviceId ||
                          settings.deviceId.endsWith(QLatin1String(".monitor"));
        if (Status opened = open(); !opened)
            return opened;
        if (!m_connection->waitUntilReady(m_stream))
            return audioError(QStringLiteral("Cannot record from \"%1\": %2").arg(settings.deviceId, m_connection->lastError()),
                              m_connection->lastErrorCode());

        m_running = true;
        QV_LOG_INFO("Audio capture from {} at {} Hz, {} channels", m_deviceName, m_sampleRate, m_channels);
        return {};
    }

    bool isRunning() const { return m_running; }
    bool isDeviceActive() const {
        pulse::PulseConnection::Lock lock(*m_connection);
        return m_running && m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY && pa_stream_is_suspended(m_stream) == 0;
    }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    QString deviceName() const {
        pulse::PulseConnection::Lock lock(*m_connection);
        return m_deviceName;
    }

private:
    // Creates the stream of the settings and asks the server to connect it; holding the lock.
    Status open() {
        const AudioCaptureSettings& settings = m_settings;
        const pa_sample_spec requested{PA_SAMPLE_FLOAT32NE, uint32_t(settings.sampleRate > 0 ? settings.sampleRate : 48000),
                                       uint8_t(settings.channels > 0 ? settings.channels : 2)};
        if (!pa_sample_spec_valid(&requested))
            return audioError(QStringLiteral("Unsupported audio format: %1 Hz, %2 channels").arg(settings.sampleRate).arg(settings.channels));
        m_stream = pa_stream_new(m_connection->context(), settings.streamName.toUtf8().constData(), &requested, nullptr);
        if (!m_stream)
            return audioError(QStringLiteral("Cannot create an audio stream: %1").arg(m_connection->lastError()),
                              m_connection->lastErrorCode());
        pa_stream_set_state_callback(m_stream, &Stream::onStateChanged, this);
        pa_stream_set_read_callback(m_stream, &Stream::onReadable, this);
        pa_stream_set_overflow_callback(m_stream, &Stream::onOverflow, this);

        int flags = PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE;
        if (settings.sampleRate <= 0)
            flags |= PA_STREAM_FIX_RATE;
        if (settings.channels <= 0)
            flags |= PA_STREAM_FIX_CHANNELS;
        // A device that goes away ends the capture: the server would move it to its default
        // source, a microphone for the system audio. The system audio follows by itself instead.
        flags |= PA_STREAM_DONT_MOVE;
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        attributes.fragsize = uint32_t(pa_usec_to_bytes(pa_usec_t(std::max(settings.bufferMilliseconds, 1)) * 1000, &requested));
        const QByteArray device = settings.deviceId.toUtf8();
        if (pa_stream_connect_record(m_stream, device.isEmpty() ? nullptr : device.constData(), &attributes,
                                     pa_stream_flags_t(flags))
            < 0)
            return audioError(QStringLiteral("Cannot record from \"%1\": %2").arg(settings.deviceId, m_connection->lastError()),
                              m_connection->lastErrorCode());
        return {};
    }

    // The system audio's output went while it was recorded: its stream is connected anew to
    // the monitor of the output that is the default now. False when that cannot even be asked;
    // a server without an output fails the new stream, which then ends the capture.
    bool followDefaultOutput() {
        QV_LOG_INFO("The sound output of {} went; the system audio follows the default output", m_deviceName);
        pulse::PulseConnection::closeStream(std::exchange(m_stream, nullptr));
        m_clock.reset();
        m_timed = false;
        m_ready = false;
        return bool(open());
    }

    static void onStateChanged(pa_stream* stream, void* userData) {
        auto* self = static_cast<Stream*>(userData);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) {
            // Before any data: the read callback may run before connect() wakes up.
            const pa_sample_spec* actual = pa_stream_get_sample_spec(stream);
            self->m_sampleRate = int(actual->rate);
            self->m_channels = int(actual->channels);
            self->m_deviceName = QString::fromUtf8(pa_stream_get_device_name(stream));
            self->m_clock.emplace(self->m_sampleRate);
            self->m_ready = true;
            if (self->m_running)
                QV_LOG_INFO("The system audio now records {}", self->m_deviceName);
        }
        if (self->m_running && (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)) {
            const QString reason = self->m_connection->lastError();
            int code = self->m_connection->lastErrorCode();
            // Only a stream that recorded follows: one that never connected means no output is left.
            if (code == int(AudioErrorCode::deviceGone) && self->m_ready &&
                self->m_settings.deviceId == AudioCaptureSettings::systemAudioDeviceId && self->followDefaultOutput()) {
                pulse::PulseConnection::signal(self->m_connection->mainloop());
                return;
            }
            self->m_running = false;
            // A monitor goes with its sink: the sound output was removed.
            if (code == int(AudioErrorCode::deviceGone) && self->m_recordsOutput)
                code = int(AudioErrorCode::outputGone);
            QV_LOG_WARNING("Audio capture from {} ended: {}", self->m_deviceName, reason);
            self->m_onError(audioError(QStringLiteral("The audio device %1 stopped: %2").arg(self->m_deviceName, reason), code));
        }
        pulse::PulseConnection::signal(self->m_connection->mainloop());
    }

    static void onOverflow(pa_stream*, void* userData) {
        // Audio was lost: the next buffer is placed by the clock, not after the last one.
        auto* self = static_cast<Stream*>(userData);
        if (self->m_clock)
            self->m_clock->restart();
    }

    static void onReadable(pa_stream* stream, size_t, void* userData) {
        auto* self = static_cast<Stream*>(userData);
        if (!self->m_clock)
            return;
        // The first reports of a stream may date from before its audio flowed (a sink still in
        // its long first block): the audio waits in the stream for a report that counts some.
        if (!self->m_timed) {
            const pa_timing_info* timing = pa_stream_get_timing_info(stream);
            if (!timing || timing->write_index_corrupt || timing->write_index <= 0)
                return;
            self->m_timed = true;
        }
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
            if (!data) { // a hole in the stream
                self->m_clock->restart();
                pa_stream_drop(stream);
                continue;
            }
            auto buffer = std::make_shared<AudioBuffer>();
            buffer->sampleRate = self->m_sampleRate;
            buffer->channels = self->m_channels;
            const auto* samples = static_cast<const float*>(data);
            const size_t frames = bytes / (sizeof(float) * size_t(self->m_channels));
            buffer->samples.assign(samples, samples + frames * size_t(self->m_channels));
            buffer->timestamp = self->stamp(stream, qint64(frames));
            pa_stream_drop(stream);
            self->m_onBuffer(std::move(buffer));
        }
    }

    // Capture time of the first frame of the chunk at the read index, by the stream's last
    // timing report: at the report's time the server had captured up to its write index, plus
    // what the device still held, less what a monitored sink had not yet played. Taken from the
    // report itself rather than from the client library's interpolation, which slews for a
    // second or more after the stream starts or the device's latency changes.
    qint64 stamp(pa_stream* stream, qint64 frames) {
        const qint64 now = monotonicNanoseconds();
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
        qint64 measured = now - frames * 1'000'000'000 / m_sampleRate;
        if (timing && spec && !timing->read_index_corrupt && !timing->write_index_corrupt && timing->timestamp.tv_sec > 0) {
            timespec wall{};
            clock_gettime(CLOCK_REALTIME, &wall);
            const qint64 wallNow = qint64(wall.tv_sec) * 1'000'000'000 + wall.tv_nsec;
            const qint64 reported = qint64(timing->timestamp.tv_sec) * 1'000'000'000 + qint64(timing->timestamp.tv_usec) * 1000
                                    - (wallNow - now);
            const qint64 captured = qint64(pa_bytes_to_usec(uint64_t(std::max<int64_t>(timing->write_index, 0)), spec))
                                    + qint64(timing->source_usec) - qint64(timing->sink_usec);
            const qint64 read = qint64(pa_bytes_to_usec(uint64_t(std::max<int64_t>(timing->read_index, 0)), spec));
            measured = reported + (read - captured) * 1000;
        } else {
            pa_usec_t latency = 0;
            int negative = 0;
            if (pa_stream_get_latency(stream, &latency, &negative) == 0)
                measured = now - (negative ? -1 : 1) * qint64(latency) * 1000;
        }
        return m_clock->place(measured, frames);
    }

    std::unique_ptr<pulse::PulseConnection> m_connection;
    const BufferHandler m_onBuffer;
    const ErrorHandler m_onError;
    pa_stream* m_stream = nullptr;
    int m_sampleRate = 0;
    int m_channels = 0;
    QString m_deviceName;
    AudioCaptureSettings m_settings;
    bool m_recordsOutput = false; // a sink's monitor: what an output plays
    bool m_ready = false;         // the current stream was connected
    std::atomic<bool> m_running{false};
    // Time line of the buffers; touched on the mainloop thread only.
    std::optional<CaptureClock> m_clock;
    bool m_timed = false; // a report counting some of the stream's audio came
};

PulseAudioSource::PulseAudioSource() = default;

PulseAudioSource::~PulseAudioSource() {
    stop();
}

Status PulseAudioSource::start(const AudioCaptureSettings& settings, BufferHandler onBuffer, ErrorHandler onError) {
    if (isRunning())
        return audioError(QStringLiteral("The audio capture is already running"));
    stop();
    if (settings.deviceId.isEmpty())
        return audioError(QStringLiteral("No audio device chosen"));
    auto connection = pulse::PulseConnection::open(QStringLiteral("Quorvex"));
    if (!connection)
        return connection.error();
    auto stream = std::make_unique<Stream>(std::move(*connection), std::move(onBuffer), std::move(onError));
    if (Status connected = stream->connect(settings); !connected) {
        QV_LOG_WARNING("{}", connected.error().message);
        return connected;
    }
    m_stream = std::move(stream);
    return {};
}

void PulseAudioSource::stop() {
    m_stream.reset();
}

bool PulseAudioSource::isRunning() const {
    return m_stream && m_stream->isRunning();
}

bool PulseAudioSource::isDeviceActive() const {
    return m_stream && m_stream->isDeviceActive();
}

int PulseAudioSource::sampleRate() const {
    return m_stream ? m_stream->sampleRate() : 0;
}

int PulseAudioSource::channels() const {
    return m_stream ? m_stream->channels() : 0;
}

QString PulseAudioSource::deviceName() const {
    return m_stream ? m_stream->deviceName() : QString();
}

} // namespace qv

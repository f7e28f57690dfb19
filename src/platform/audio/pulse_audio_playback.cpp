#include "platform/audio/pulse_audio_playback.h"

#include "base/logging.h"
#include "platform/audio/pulse_connection.h"

#include <pulse/stream.h>

#include <atomic>
#include <vector>

namespace qv {
namespace {

Error playbackError(const QString& message) {
    return Error{QStringLiteral("AudioPlayback"), 1, message};
}

// Queued ahead of the speaker: small enough that a pause or a jump is heard at once.
constexpr pa_usec_t targetLatency = 60'000;

} // namespace

class PulseAudioPlayback::Stream {
public:
    Stream(std::unique_ptr<pulse::PulseConnection> connection, int channels, Fill fill)
        : m_connection(std::move(connection)), m_channels(channels), m_fill(std::move(fill)) {}

    ~Stream() {
        if (m_stream) {
            pulse::PulseConnection::Lock lock(*m_connection);
            pulse::PulseConnection::closeStream(m_stream);
        }
        m_connection.reset(); // joins the mainloop thread: no callback runs after this
    }

    Status connect(const QString& name, int sampleRate) {
        pulse::PulseConnection::Lock lock(*m_connection);
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(sampleRate), uint8_t(m_channels)};
        if (!pa_sample_spec_valid(&spec))
            return playbackError(QStringLiteral("Unsupported audio format: %1 Hz, %2 channels").arg(sampleRate).arg(m_channels));
        m_stream = pa_stream_new(m_connection->context(), name.toUtf8().constData(), &spec, nullptr);
        if (!m_stream)
            return playbackError(QStringLiteral("Cannot create an audio stream: %1").arg(m_connection->lastError()));
        pa_stream_set_state_callback(m_stream, &Stream::onStateChanged, this);
        pa_stream_set_write_callback(m_stream, &Stream::onWritable, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(pa_usec_to_bytes(targetLatency, &spec));
        attributes.prebuf = uint32_t(-1);
        attributes.minreq = uint32_t(-1);
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
            return playbackError(QStringLiteral("Cannot play audio: %1").arg(m_connection->lastError()));
        if (!m_connection->waitUntilReady(m_stream))
            return playbackError(QStringLiteral("Cannot play audio: %1").arg(m_connection->lastError()));
        QV_LOG_INFO("Preview audio plays to {}", pa_stream_get_device_name(m_stream));
        return {};
    }

    void cork(bool corked) {
        pulse::PulseConnection::Lock lock(*m_connection);
        m_playing = !corked;
        if (pa_operation* operation = pa_stream_cork(m_stream, corked ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(operation);
    }

    void flush() {
        pulse::PulseConnection::Lock lock(*m_connection);
        if (pa_operation* operation = pa_stream_flush(m_stream, nullptr, nullptr))
            pa_operation_unref(operation);
    }

    bool isPlaying() const { return m_playing; }

private:
    static void onStateChanged(pa_stream*, void* userData) {
        pulse::PulseConnection::signal(static_cast<Stream*>(userData)->m_connection->mainloop());
    }

    static void onWritable(pa_stream* stream, size_t bytes, void* userData) {
        auto* self = static_cast<Stream*>(userData);
        const qint64 frameBytes = qint64(sizeof(float)) * self->m_channels;
        const qint64 frames = qint64(bytes) / frameBytes;
        if (frames <= 0)
            return;
        // Whatever the fill leaves stays silence.
        self->m_buffer.assign(size_t(frames * self->m_channels), 0.0f);
        self->m_fill(self->m_buffer.data(), frames);
        pa_stream_write(stream, self->m_buffer.data(), size_t(frames * frameBytes), nullptr, 0, PA_SEEK_RELATIVE);
    }

    std::unique_ptr<pulse::PulseConnection> m_connection;
    int m_channels;
    Fill m_fill;
    pa_stream* m_stream = nullptr;
    std::vector<float> m_buffer;
    std::atomic<bool> m_playing = false;
};

Expected<std::unique_ptr<PulseAudioPlayback>> PulseAudioPlayback::open(const QString& streamName, int sampleRate,
                                                                       int channels, Fill fill) {
    auto connection = pulse::PulseConnection::open(QStringLiteral("Quorvex"));
    if (!connection)
        return connection.error();
    auto stream = std::make_unique<Stream>(std::move(*connection), channels, std::move(fill));
    if (const Status connected = stream->connect(streamName, sampleRate); !connected)
        return connected.error();
    return std::unique_ptr<PulseAudioPlayback>(new PulseAudioPlayback(std::move(stream)));
}

PulseAudioPlayback::PulseAudioPlayback(std::unique_ptr<Stream> stream) : m_stream(std::move(stream)) {}
PulseAudioPlayback::~PulseAudioPlayback() = default;

void PulseAudioPlayback::play() { m_stream->cork(false); }
void PulseAudioPlayback::pause() { m_stream->cork(true); }
void PulseAudioPlayback::flush() { m_stream->flush(); }
bool PulseAudioPlayback::isPlaying() const { return m_stream->isPlaying(); }

} // namespace qv

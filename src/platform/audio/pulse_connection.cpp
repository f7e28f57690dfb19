#include "platform/audio/pulse_connection.h"

#include "platform/audio/audio_source.h"

#include <pulse/error.h>
#include <pulse/subscribe.h>

namespace qv::pulse {
namespace {

Error pulseError(const QString& message, int code = int(AudioErrorCode::failed)) {
    return Error{QStringLiteral("PulseAudio"), code, message};
}

bool isFinal(pa_context_state_t state) {
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

} // namespace

Expected<std::unique_ptr<PulseConnection>> PulseConnection::open(const QString& clientName) {
    std::unique_ptr<PulseConnection> connection(new PulseConnection);
    connection->m_mainloop = pa_threaded_mainloop_new();
    if (!connection->m_mainloop)
        return pulseError(QStringLiteral("Cannot create the PulseAudio mainloop"));
    connection->m_context =
        pa_context_new(pa_threaded_mainloop_get_api(connection->m_mainloop), clientName.toUtf8().constData());
    if (!connection->m_context)
        return pulseError(QStringLiteral("Cannot create a PulseAudio context"));
    pa_context_set_state_callback(
        connection->m_context,
        [](pa_context* context, void* mainloop) {
            if (isFinal(pa_context_get_state(context)))
                signal(static_cast<pa_threaded_mainloop*>(mainloop));
        },
        connection->m_mainloop);
    if (pa_threaded_mainloop_start(connection->m_mainloop) < 0)
        return pulseError(QStringLiteral("Cannot start the PulseAudio mainloop thread"));

    Lock lock(*connection);
    if (pa_context_connect(connection->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return connection->connectionError();
    while (!isFinal(pa_context_get_state(connection->m_context)))
        pa_threaded_mainloop_wait(connection->m_mainloop);
    if (pa_context_get_state(connection->m_context) != PA_CONTEXT_READY)
        return connection->connectionError();
    return connection;
}

PulseConnection::~PulseConnection() {
    if (m_context) {
        {
            Lock lock(*this);
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
        }
    }
    if (m_mainloop)
        pa_threaded_mainloop_stop(m_mainloop);
    if (m_context)
        pa_context_unref(m_context);
    if (m_mainloop)
        pa_threaded_mainloop_free(m_mainloop);
}

QString PulseConnection::lastError() const {
    return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
}

int PulseConnection::lastErrorCode() const {
    switch (pa_context_errno(m_context)) {
    case PA_ERR_ACCESS: return int(AudioErrorCode::accessDenied);
    // The server kills the streams of a source that goes.
    case PA_ERR_KILLED:
    case PA_ERR_NOENTITY: return int(AudioErrorCode::deviceGone);
    default: return int(AudioErrorCode::failed);
    }
}

Error PulseConnection::connectionError() const {
    const int code = lastErrorCode();
    return pulseError((code == int(AudioErrorCode::accessDenied) ? QStringLiteral("The PulseAudio server denies access: %1")
                                                                  : QStringLiteral("No PulseAudio server: %1"))
                          .arg(lastError()),
                      code);
}

void PulseConnection::waitFor(pa_operation* operation) const {
    if (!operation)
        return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING
           && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        pa_threaded_mainloop_wait(m_mainloop);
    pa_operation_unref(operation);
}

bool PulseConnection::waitUntilReady(pa_stream* stream) const {
    while (pa_stream_get_state(stream) == PA_STREAM_CREATING)
        pa_threaded_mainloop_wait(m_mainloop);
    return pa_stream_get_state(stream) == PA_STREAM_READY;
}

void PulseConnection::closeStream(pa_stream* stream) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

} // namespace qv::pulse

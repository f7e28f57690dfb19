#pragma once

// Internal to the audio backend: nothing outside src/platform/audio includes this header.

#include "base/expected.h"

#include <QString>

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <memory>

namespace qv::pulse {

// A PulseAudio context on a threaded mainloop of its own. libpulse calls every callback on the
// mainloop's thread; other threads touch the context and its streams only while they hold the
// lock (Lock). Works the same against pipewire-pulse.
class PulseConnection {
public:
    // Connects to the default server ($PULSE_SERVER, else the user's), without autospawn.
    // clientName is what the sound settings show.
    static Expected<std::unique_ptr<PulseConnection>> open(const QString& clientName);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_threaded_mainloop* mainloop() const { return m_mainloop; }
    pa_context* context() const { return m_context; }
    // The context's last error, as text and as an AudioErrorCode.
    QString lastError() const;
    int lastErrorCode() const;

    class Lock {
    public:
        explicit Lock(const PulseConnection& connection) : m_mainloop(connection.mainloop()) {
            pa_threaded_mainloop_lock(m_mainloop);
        }
        ~Lock() { pa_threaded_mainloop_unlock(m_mainloop); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_mainloop;
    };

    // Waits, holding the lock, until the operation is done (its callback must signal the
    // mainloop) or the context fails; then releases it.
    void waitFor(pa_operation* operation) const;
    // Waits, holding the lock, while a stream of this context is being connected; true when it
    // is ready. Its state callback must signal the mainloop.
    bool waitUntilReady(pa_stream* stream) const;
    // Detaches every callback of the stream, disconnects and releases it; holding the lock.
    static void closeStream(pa_stream* stream);
    // Signals a thread waiting in waitFor() or on the mainloop; for callbacks.
    static void signal(pa_threaded_mainloop* mainloop) { pa_threaded_mainloop_signal(mainloop, 0); }

private:
    PulseConnection() = default;
    Error connectionError() const;

    pa_threaded_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
};

} // namespace qv::pulse

#include "platform/audio/pulse_audio_device_list.h"

#include "base/logging.h"
#include "platform/audio/pulse_connection.h"

#include <pulse/introspect.h>
#include <pulse/subscribe.h>

namespace qv {

namespace {

constexpr std::chrono::seconds reconnectDelay{2};

} // namespace

struct PulseAudioDeviceList::Snapshot {
    QList<AudioInputDevice> devices;
    QString defaultSource;
    bool serverLost = false;
};

// The sound-server side: runs its queries on the mainloop thread and hands every complete
// snapshot to the list's thread.
class PulseAudioDeviceList::Watcher {
public:
    Watcher(PulseAudioDeviceList* owner, std::unique_ptr<pulse::PulseConnection> connection)
        : m_owner(owner), m_connection(std::move(connection)) {}

    ~Watcher() {
        {
            pulse::PulseConnection::Lock lock(*m_connection);
            pa_context_set_subscribe_callback(m_connection->context(), nullptr, nullptr);
            pa_context_set_state_callback(m_connection->context(), nullptr, nullptr);
        }
        m_connection.reset(); // joins the mainloop thread: nothing is posted after this
    }

    // The current devices, waited for; then changes are followed.
    Snapshot start() {
        pulse::PulseConnection::Lock lock(*m_connection);
        pa_context* context = m_connection->context();
        pa_context_set_subscribe_callback(context, &Watcher::onEvent, this);
        m_connection->waitFor(pa_context_subscribe(
            context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
            [](pa_context*, int, void* mainloop) { pulse::PulseConnection::signal(static_cast<pa_threaded_mainloop*>(mainloop)); },
            m_connection->mainloop()));
        m_synchronous = true;
        m_refreshing = true;
        m_connection->waitFor(pa_context_get_server_info(context, &Watcher::onServerInfo, this));
        while (m_refreshing && PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            pa_threaded_mainloop_wait(m_connection->mainloop());
        m_synchronous = false;
        pa_context_set_state_callback(context, &Watcher::onContextState, this);
        Snapshot current = m_pending;
        if (std::exchange(m_refreshAgain, false)) // a change while the list was read
            refresh();
        return current;
    }

private:
    static void onContextState(pa_context* context, void* userData) {
        auto* self = static_cast<Watcher*>(userData);
        pulse::PulseConnection::signal(self->m_connection->mainloop());
        if (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            return;
        QV_LOG_WARNING("Lost the sound server: {}", self->m_connection->lastError());
        Snapshot lost;
        lost.serverLost = true;
        self->post(lost);
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* userData) {
        static_cast<Watcher*>(userData)->refresh();
    }

    // One query chain at a time; events meanwhile ask for one more run afterwards.
    void refresh() {
        if (m_refreshing) {
            m_refreshAgain = true;
            return;
        }
        m_refreshing = true;
        m_pending = {};
        pa_operation_unref(pa_context_get_server_info(m_connection->context(), &Watcher::onServerInfo, this));
    }

    static void onServerInfo(pa_context* context, const pa_server_info* info, void* userData) {
        auto* self = static_cast<Watcher*>(userData);
        self->m_pending = {};
        if (info && info->default_source_name)
            self->m_pending.defaultSource = QString::fromUtf8(info->default_source_name);
        pa_operation_unref(pa_context_get_source_info_list(context, &Watcher::onSource, self));
        pulse::PulseConnection::signal(self->m_connection->mainloop());
    }

    static void onSource(pa_context*, const pa_source_info* info, int endOfList, void* userData) {
        auto* self = static_cast<Watcher*>(userData);
        if (info && info->monitor_of_sink == PA_INVALID_INDEX)
            self->m_pending.devices.append({QString::fromUtf8(info->name), QString::fromUtf8(info->description)});
        if (!endOfList)
            return;
        self->m_refreshing = false;
        if (self->m_synchronous) {
            pulse::PulseConnection::signal(self->m_connection->mainloop());
            return;
        }
        self->post(self->m_pending);
        if (std::exchange(self->m_refreshAgain, false))
            self->refresh();
    }

    void post(Snapshot snapshot) {
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, snapshot = std::move(snapshot)] { owner->apply(snapshot, true); },
            Qt::QueuedConnection);
    }

    PulseAudioDeviceList* m_owner;
    std::unique_ptr<pulse::PulseConnection> m_connection;
    // Mainloop-thread state.
    Snapshot m_pending;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    bool m_synchronous = false;
};

PulseAudioDeviceList::PulseAudioDeviceList(QObject* parent) : QObject(parent) {
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setInterval(reconnectDelay);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &PulseAudioDeviceList::reconnect);
}

PulseAudioDeviceList::~PulseAudioDeviceList() {
    stop();
}

Status PulseAudioDeviceList::start() {
    stop();
    const Status connected = connectToServer(false);
    if (!connected)
        QV_LOG_WARNING("No microphone list: {}", connected.error().message);
    return connected;
}

void PulseAudioDeviceList::stop() {
    m_reconnectTimer.stop();
    m_watcher.reset();
    m_serverLost = false;
}

Status PulseAudioDeviceList::connectToServer(bool announce) {
    m_watcher.reset();
    auto connection = pulse::PulseConnection::open(QStringLiteral("Quorvex"));
    if (!connection)
        return connection.error();
    m_watcher = std::make_unique<Watcher>(this, std::move(*connection));
    m_serverLost = false;
    apply(m_watcher->start(), announce);
    return {};
}

// Until the server is back; a failed try is not logged again.
void PulseAudioDeviceList::reconnect() {
    if (connectToServer(true))
        QV_LOG_INFO("The sound server is back: microphones are followed again");
    else
        m_reconnectTimer.start();
}

void PulseAudioDeviceList::apply(const Snapshot& snapshot, bool announce) {
    if (snapshot.serverLost) {
        if (!m_watcher)
            return; // stopped meanwhile
        m_serverLost = true;
        m_reconnectTimer.start();
    }
    QList<AudioInputDevice> added;
    QList<AudioInputDevice> removed;
    for (const AudioInputDevice& device : snapshot.devices) {
        if (!m_devices.contains(device))
            added.append(device);
    }
    for (const AudioInputDevice& device : std::as_const(m_devices)) {
        if (!snapshot.devices.contains(device))
            removed.append(device);
    }
    const bool isDevice = std::any_of(snapshot.devices.cbegin(), snapshot.devices.cend(),
                                      [&](const AudioInputDevice& device) { return device.id == snapshot.defaultSource; });
    const QString defaultDeviceId = isDevice ? snapshot.defaultSource : QString();
    m_devices = snapshot.devices;
    const bool defaultChanged = defaultDeviceId != m_defaultDeviceId;
    m_defaultDeviceId = defaultDeviceId;
    if (!announce)
        return;
    if (!added.isEmpty() || !removed.isEmpty())
        emit devicesChanged(added, removed);
    if (defaultChanged)
        emit defaultDeviceChanged(m_defaultDeviceId);
}

} // namespace qv

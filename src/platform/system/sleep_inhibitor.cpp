#include "platform/system/sleep_inhibitor.h"

#include "base/logging.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <atomic>

namespace qv {
namespace {

constexpr int callTimeoutMilliseconds = 3000;
const QString applicationName = QStringLiteral("Quorvex");

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString loginManager = QStringLiteral("org.freedesktop.login1.Manager");

// A private connection to the bus at the address; not connected when the address is empty or
// unreachable.
QDBusConnection connectTo(const QString& address, const QString& role) {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("quorvex-sleep-inhibitor-%1-%2").arg(role).arg(counter++);
    return address.isEmpty() ? QDBusConnection(name) : QDBusConnection::connectToBus(address, name);
}

QString failure(const QDBusConnection& bus, const QDBusMessage& reply) {
    if (!bus.isConnected())
        return QStringLiteral("no bus");
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

} // namespace

struct SleepInhibitor::State {
    State(QDBusConnection sessionBus, QDBusConnection systemBus, bool ownsConnections)
        : session(std::move(sessionBus)), system(std::move(systemBus)), ownConnections(ownsConnections) {}

    QDBusConnection session;
    QDBusConnection system;
    bool ownConnections = false;
    Method method = Method::none;
    uint cookie = 0;
    QDBusUnixFileDescriptor lock; // closing it ends a logind inhibitor

    ~State() {
        if (!ownConnections)
            return;
        QDBusConnection::disconnectFromBus(session.name());
        QDBusConnection::disconnectFromBus(system.name());
    }
};

SleepInhibitor::SleepInhibitor()
    : m_state(std::make_unique<State>(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), false)) {}

SleepInhibitor::SleepInhibitor(const QString& sessionBusAddress, const QString& systemBusAddress)
    : m_state(std::make_unique<State>(connectTo(sessionBusAddress, QStringLiteral("session")),
                                      connectTo(systemBusAddress, QStringLiteral("system")), true)) {}

SleepInhibitor::~SleepInhibitor() {
    if (Status released = release(); !released)
        QV_LOG_WARNING("Releasing the display-sleep inhibition failed: {}", released.error().message);
}

SleepInhibitor::Method SleepInhibitor::method() const {
    return m_state->method;
}

Status SleepInhibitor::inhibit(const QString& reason) {
    if (isActive())
        return {};
    State& state = *m_state;

    QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                       QStringLiteral("Inhibit"));
    call << applicationName << reason;
    const QDBusMessage screenSaverReply = state.session.call(call, QDBus::Block, callTimeoutMilliseconds);
    if (screenSaverReply.type() == QDBusMessage::ReplyMessage && screenSaverReply.arguments().size() == 1) {
        state.cookie = screenSaverReply.arguments().constFirst().toUInt();
        state.method = Method::screenSaver;
        QV_LOG_INFO("Display sleep prevented through org.freedesktop.ScreenSaver");
        return {};
    }

    call = QDBusMessage::createMethodCall(loginService, loginPath, loginManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << applicationName << reason << QStringLiteral("block");
    const QDBusMessage loginReply = state.system.call(call, QDBus::Block, callTimeoutMilliseconds);
    if (loginReply.type() == QDBusMessage::ReplyMessage && loginReply.arguments().size() == 1) {
        state.lock = qdbus_cast<QDBusUnixFileDescriptor>(loginReply.arguments().constFirst());
        if (state.lock.isValid()) {
            state.method = Method::logind;
            QV_LOG_INFO("Display sleep prevented through a logind idle inhibitor");
            return {};
        }
    }

    const QString message = QStringLiteral("Display sleep cannot be prevented: org.freedesktop.ScreenSaver: %1; logind: %2")
                                .arg(failure(state.session, screenSaverReply), failure(state.system, loginReply));
    QV_LOG_WARNING("{}", message);
    return Error{QStringLiteral("SleepInhibitor"), 1, message};
}

Status SleepInhibitor::release() {
    State& state = *m_state;
    Status released;
    if (state.method == Method::screenSaver) {
        QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                           QStringLiteral("UnInhibit"));
        call << state.cookie;
        const QDBusMessage reply = state.session.call(call, QDBus::Block, callTimeoutMilliseconds);
        if (reply.type() != QDBusMessage::ReplyMessage)
            released = Error{QStringLiteral("SleepInhibitor"), 2, failure(state.session, reply)};
    }
    state.lock = QDBusUnixFileDescriptor();
    state.cookie = 0;
    state.method = Method::none;
    return released;
}

} // namespace qv

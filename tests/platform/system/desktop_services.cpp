#include "system/desktop_services.h"

#include <QDBusConnection>

#include <atomic>
#include <utility>

namespace qv::test {

uint FakeScreenSaver::Inhibit(const QString& application, const QString& reason) {
    std::lock_guard lock(m_mutex);
    m_calls << QStringLiteral("Inhibit %1 %2").arg(application, reason);
    return 42;
}

void FakeScreenSaver::UnInhibit(uint cookie) {
    std::lock_guard lock(m_mutex);
    m_calls << QStringLiteral("UnInhibit %1").arg(cookie);
}

QStringList FakeScreenSaver::takeCalls() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_calls, {});
}

namespace {

QString uniqueConnectionName() {
    static std::atomic<int> count{0};
    return QStringLiteral("quorvex-test-services-%1").arg(count++);
}

} // namespace

BusServices::BusServices(QString busAddress) : address(std::move(busAddress)), m_connectionName(uniqueConnectionName()) {
    m_thread.start();
}

BusServices::~BusServices() {
    withdraw();
    m_thread.quit();
    m_thread.wait();
}

bool BusServices::offer(QObject* service, const QString& name, const QString& path) {
    service->setParent(nullptr);
    service->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, service, &QObject::deleteLater);
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    return bus.registerService(name) && bus.registerObject(path, service, QDBusConnection::ExportAllSlots);
}

void BusServices::withdraw() {
    QDBusConnection::disconnectFromBus(m_connectionName);
}

PrivateBus::PrivateBus() {
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    m_services = std::make_unique<BusServices>(address);
}

PrivateBus::~PrivateBus() {
    m_services.reset();
    m_daemon.kill();
    m_daemon.waitForFinished(3000);
}

} // namespace qv::test

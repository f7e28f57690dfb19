#include "system/desktop_services.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>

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

void FakeFileManager::ShowItems(const QStringList& uris, const QString&) {
    std::lock_guard lock(m_mutex);
    m_shown << uris;
}

QStringList FakeFileManager::takeShownItems() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_shown, {});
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
    if (!bus.registerService(name))
        return false;
    m_names << name;
    return bus.registerObject(path, service, QDBusConnection::ExportAllSlots);
}

void BusServices::withdraw() {
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_names.isEmpty())
        return;
    // The bus frees the names only once it sees the connection close; a call made before then
    // would still reach the service.
    const QString observerName = m_connectionName + QStringLiteral("-observer");
    {
        QDBusConnection observer = QDBusConnection::connectToBus(address, observerName);
        const QDeadlineTimer deadline(5000);
        for (const QString& name : std::as_const(m_names)) {
            while (observer.isConnected() && observer.interface()->isServiceRegistered(name) && !deadline.hasExpired())
                QThread::msleep(5);
        }
    }
    QDBusConnection::disconnectFromBus(observerName);
    m_names.clear();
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

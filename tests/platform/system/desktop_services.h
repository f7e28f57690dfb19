#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <memory>
#include <mutex>

namespace qv::test {

// The desktop's screen-saver service as a session bus offers it; it answers every inhibition
// with the cookie 42 and remembers the calls.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

public:
    // The calls so far ("Inhibit Quorvex <reason>", "UnInhibit 42"), forgotten once taken.
    QStringList takeCalls();

private:
    std::mutex m_mutex;
    QStringList m_calls;
};

// The file manager's service as desktops offer it; remembers what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);

public:
    // The locations asked for so far, forgotten once taken.
    QStringList takeShownItems();

private:
    std::mutex m_mutex;
    QStringList m_shown;
};

// Services offered on the bus at an address and answered on a thread of their own, so a
// blocking call from the test's thread gets its reply.
class BusServices {
public:
    explicit BusServices(QString address);
    ~BusServices();
    BusServices(const BusServices&) = delete;
    BusServices& operator=(const BusServices&) = delete;

    // Takes the service over (it lives on the services' thread from then on).
    bool offer(QObject* service, const QString& name, const QString& path);
    // The services go off the bus, as a desktop's do when it restarts.
    void withdraw();

    const QString address;

private:
    const QString m_connectionName;
    QStringList m_names;
    QThread m_thread;
};

// A message bus of the test's own (a dbus-daemon), with its services; no address when the
// daemon did not start.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    QString address;
    BusServices& services() { return *m_services; }

private:
    QProcess m_daemon;
    std::unique_ptr<BusServices> m_services;
};

} // namespace qv::test

#pragma once

#include <QByteArray>
#include <QDBusVirtualObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace qv::test {

// The part of the Secret Service (org.freedesktop.secrets) that a password lookup and store
// through libsecret use, served on the session bus of the test: plain sessions, one collection
// behind the "default" alias, items found by their attributes. Locked, it lists its items as
// locked, unlocks nothing (as when the unlock prompt is dismissed) and refuses to create or hand
// out secrets, as a locked keyring does.
class SecretServiceStandIn : public QDBusVirtualObject {
    Q_OBJECT
public:
    SecretServiceStandIn();
    ~SecretServiceStandIn() override;

    // False when the bus or the service name is not ours.
    bool isRegistered() const { return m_registered; }
    void setLocked(bool locked) { m_locked = locked; }
    // Gives up the service name and takes it again, as a keyring daemon not started yet.
    bool setOnTheBus(bool present);
    int itemCount() const { return int(m_items.size()); }
    // The methods called, "Interface.Member", in order.
    QStringList calls() const { return m_calls; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    struct Item {
        QMap<QString, QString> attributes;
        QByteArray value;
        QString contentType;
    };
    QString itemPath(size_t index) const;
    std::vector<Item> m_items;
    QStringList m_calls;
    bool m_locked = false;
    bool m_registered = false;
    int m_sessions = 0;
};

} // namespace qv::test

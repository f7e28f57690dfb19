#include "secret_service_stand_in.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// The (oayays) of the Secret Service: session, parameters, value, content type.
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret) {
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString collectionPath = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QString isLocked = QStringLiteral("org.freedesktop.Secret.Error.IsLocked");

} // namespace

Q_DECLARE_METATYPE(Secret)

namespace qv::test {

SecretServiceStandIn::SecretServiceStandIn() {
    qDBusRegisterMetaType<Secret>();
    qDBusRegisterMetaType<QMap<QDBusObjectPath, Secret>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_registered = bus.isConnected() &&
                   bus.registerVirtualObject(servicePath, this, QDBusConnection::SubPath) &&
                   bus.registerService(QStringLiteral("org.freedesktop.secrets"));
}

bool SecretServiceStandIn::setOnTheBus(bool present) {
    const QString name = QStringLiteral("org.freedesktop.secrets");
    return present ? QDBusConnection::sessionBus().registerService(name)
                   : QDBusConnection::sessionBus().unregisterService(name);
}

SecretServiceStandIn::~SecretServiceStandIn() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
    bus.unregisterObject(servicePath, QDBusConnection::UnregisterTree);
}

QString SecretServiceStandIn::introspect(const QString&) const {
    return {};
}

QString SecretServiceStandIn::itemPath(size_t index) const {
    return collectionPath + u'/' + QString::number(index + 1);
}

bool SecretServiceStandIn::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QString path = message.path();
    const QList<QVariant> arguments = message.arguments();
    m_calls << message.interface().section(u'.', -1) + u'.' + member;
    const auto reply = [&](const QList<QVariant>& values) { return connection.send(message.createReply(values)); };
    const auto fail = [&](const QString& name, const QString& text) {
        return connection.send(message.createErrorReply(name, text));
    };
    const auto paths = [](const QStringList& list) {
        QList<QDBusObjectPath> result;
        for (const QString& path : list)
            result << QDBusObjectPath(path);
        return QVariant::fromValue(result);
    };
    const auto itemIndex = [&](const QString& item) -> int {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (itemPath(i) == item) return int(i);
        return -1;
    };

    if (member == QLatin1String("GetAll") || member == QLatin1String("Get")) {
        QVariantMap properties;
        if (path == servicePath)
            properties[QStringLiteral("Collections")] = paths({collectionPath});
        else
            properties[QStringLiteral("Locked")] = m_locked;
        if (member == QLatin1String("GetAll"))
            return reply({properties});
        return reply({QVariant::fromValue(QDBusVariant(properties.value(arguments.value(1).toString())))});
    }
    if (member == QLatin1String("OpenSession")) {
        if (arguments.value(0).toString() != QLatin1String("plain"))
            return fail(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"), QStringLiteral("plain only"));
        const QString session = servicePath + QStringLiteral("/session/") + QString::number(++m_sessions);
        return reply({QVariant::fromValue(QDBusVariant(QString())), QVariant::fromValue(QDBusObjectPath(session))});
    }
    if (member == QLatin1String("ReadAlias"))
        return reply({QVariant::fromValue(QDBusObjectPath(collectionPath))});
    if (member == QLatin1String("SearchItems")) {
        const auto wanted = qdbus_cast<QMap<QString, QString>>(arguments.value(0));
        QStringList found;
        for (size_t i = 0; i < m_items.size(); ++i) {
            bool matches = true;
            for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
                matches = matches && m_items[i].attributes.value(it.key()) == it.value();
            if (matches) found << itemPath(i);
        }
        return m_locked ? reply({paths({}), paths(found)}) : reply({paths(found), paths({})});
    }
    if (member == QLatin1String("Unlock")) {
        QStringList unlocked;
        if (!m_locked)
            for (const QDBusObjectPath& object : qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0)))
                unlocked << object.path();
        return reply({paths(unlocked), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
    }
    if (member == QLatin1String("GetSecrets") || member == QLatin1String("GetSecret")) {
        if (m_locked)
            return fail(isLocked, QStringLiteral("the collection is locked"));
        QMap<QDBusObjectPath, Secret> secrets;
        const QDBusObjectPath session =
            member == QLatin1String("GetSecret") ? qdbus_cast<QDBusObjectPath>(arguments.value(0))
                                                 : qdbus_cast<QDBusObjectPath>(arguments.value(1));
        const QList<QDBusObjectPath> items = member == QLatin1String("GetSecret")
                                                 ? QList<QDBusObjectPath>{QDBusObjectPath(path)}
                                                 : qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0));
        for (const QDBusObjectPath& item : items)
            if (const int index = itemIndex(item.path()); index >= 0)
                secrets.insert(item, Secret{session, {}, m_items[size_t(index)].value, m_items[size_t(index)].contentType});
        if (member == QLatin1String("GetSecret")) {
            if (secrets.isEmpty())
                return fail(QStringLiteral("org.freedesktop.Secret.Error.NoSuchObject"), QStringLiteral("no such item"));
            return reply({QVariant::fromValue(secrets.first())});
        }
        return reply({QVariant::fromValue(secrets)});
    }
    if (member == QLatin1String("CreateItem")) {
        if (m_locked)
            return fail(isLocked, QStringLiteral("the collection is locked"));
        const QVariantMap properties = qdbus_cast<QVariantMap>(arguments.value(0));
        const auto attributes =
            qdbus_cast<QMap<QString, QString>>(properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes")));
        const Secret secret = qdbus_cast<Secret>(arguments.value(1));
        const bool replace = arguments.value(2).toBool();
        size_t index = m_items.size();
        for (size_t i = 0; replace && i < m_items.size(); ++i)
            if (m_items[i].attributes == attributes) index = i;
        if (index == m_items.size())
            m_items.push_back({});
        m_items[index] = Item{attributes, secret.value, secret.contentType};
        return reply({QVariant::fromValue(QDBusObjectPath(itemPath(index))),
                      QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))});
    }
    if (member == QLatin1String("Close"))
        return reply({});
    return fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
}

} // namespace qv::test

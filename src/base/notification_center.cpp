#include "base/notification_center.h"

namespace qv {

NotificationCenter::NotificationCenter() {
    qRegisterMetaType<qv::Notification>();
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    emit posted(Notification{name, object, userInfo});
}

QMetaObject::Connection NotificationCenter::addObserver(const QString& name, QObject* context,
                                                        std::function<void(const Notification&)> handler) {
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const Notification& notification) {
                       if (notification.name == name)
                           handler(notification);
                   });
}

void NotificationCenter::removeObserver(const QMetaObject::Connection& connection) {
    disconnect(connection);
}

} // namespace qv

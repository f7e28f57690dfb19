#pragma once

#include "base/notification_center.h"

#include <QList>
#include <QObject>

namespace qv::test {

// Every notification posted under one name while this object lives, in order.
struct PostedNotifications {
    QList<Notification> notifications;
    QObject context;

    explicit PostedNotifications(const QString& name) {
        NotificationCenter::defaultCenter().addObserver(name, &context,
                                                        [this](const Notification& n) { notifications.append(n); });
    }
};

} // namespace qv::test

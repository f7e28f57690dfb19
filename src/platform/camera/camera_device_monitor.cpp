#include "platform/camera/camera_device_monitor.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace qv {

class CameraDeviceMonitor::Watch {
public:
    ~Watch() {
        notifier.reset();
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }

    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
};

CameraDeviceMonitor::CameraDeviceMonitor(QObject* parent) : QObject(parent) {}

CameraDeviceMonitor::~CameraDeviceMonitor() = default;

Status CameraDeviceMonitor::start() {
    if (m_watch)
        return {};
    auto watch = std::make_unique<Watch>();
    watch->context = udev_new();
    if (watch->context)
        watch->monitor = udev_monitor_new_from_netlink(watch->context, "udev");
    if (!watch->monitor || udev_monitor_filter_add_match_subsystem_devtype(watch->monitor, "video4linux", nullptr) < 0 ||
        udev_monitor_enable_receiving(watch->monitor) < 0)
        return Error{QStringLiteral("Camera"), 1, QStringLiteral("udev cannot report camera changes here")};
    watch->notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(watch->monitor), QSocketNotifier::Read);
    udev_monitor* monitor = watch->monitor;
    connect(watch->notifier.get(), &QSocketNotifier::activated, this, [this, monitor] {
        bool changed = false;
        while (udev_device* device = udev_monitor_receive_device(monitor)) {
            changed = true;
            udev_device_unref(device);
        }
        if (changed)
            emit devicesChanged();
    });
    m_watch = std::move(watch);
    return {};
}

void CameraDeviceMonitor::stop() {
    m_watch.reset();
}

} // namespace qv

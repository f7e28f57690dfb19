#pragma once

#include "base/expected.h"

#include <QObject>

#include <memory>

namespace qv {

// Tells when a video device is plugged in or out (udev's video4linux events). Lives on the
// thread that creates it (the main thread) and signals there.
class CameraDeviceMonitor : public QObject {
    Q_OBJECT

public:
    explicit CameraDeviceMonitor(QObject* parent = nullptr);
    ~CameraDeviceMonitor() override;

    // Fails where udev cannot be reached (a container without it): the caller then sees no
    // hot-plug, only what it lists itself.
    Status start();
    void stop();

signals:
    void devicesChanged();

private:
    class Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace qv

#pragma once

#include "platform/camera/camera_device.h"
#include "platform/camera/camera_source.h"

#include <QList>
#include <QString>

namespace qv {

// The cameras of the machine: the V4L2 nodes that capture video (not the metadata or output
// nodes a camera also has) and that offer YUYV or Motion-JPEG pictures.
class V4l2CameraList {
public:
    // In the order of their node numbers. `deviceFolder` is where the nodes live ("/dev"); a
    // node that cannot be opened or questioned is left out. Never fails: no camera, no folder
    // or no permission give an empty list.
    static QList<CameraDevice> cameras(const QString& deviceFolder = QStringLiteral("/dev"));
    // What the camera at the node can deliver; empty when it cannot be questioned.
    static QList<CameraFormat> formats(const QString& path);
};

} // namespace qv

#pragma once

#include <QString>

namespace qv {

// A camera as the device lists show it.
struct CameraDevice {
    // Stable across restarts and ports where the system allows: the name of the device's link in
    // /dev/v4l/by-id ("usb-Vendor_Camera_1234-video-index0"); else "v4l2:" and the bus it sits on;
    // else its device path.
    QString id;
    // What the device calls itself ("Integrated Camera").
    QString name;
    // Its video node ("/dev/video0").
    QString path;

    friend bool operator==(const CameraDevice&, const CameraDevice&) = default;
};

} // namespace qv

#pragma once

#include "platform/camera/camera_source.h"

#include <QPoint>
#include <QSize>

#include <memory>

namespace qv {

// The floating camera preview "cameraPreview" as the window registry places and feeds it; the
// recorder's windows make it. Its window may reach beyond the panel by room for a shadow.
class CameraPreview {
public:
    // The panel the user sees, without that room.
    static constexpr QSize panelSize{250, 200};

    virtual ~CameraPreview() = default;
    // The panel's own top-left in global coordinates: where the user sees it and the settings
    // remember it.
    virtual QPoint panelPosition() const = 0;
    virtual void movePanel(QPoint topLeft) = 0;
    // Starts the capture; false (logged) when the camera cannot be opened: the panel then says
    // why, as it does when the capture ends by itself.
    virtual bool startCapture(std::unique_ptr<CameraSource> source) = 0;
    virtual void stopCapture() = 0;
};

} // namespace qv

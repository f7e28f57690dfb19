#pragma once

#include "platform/camera/camera_device.h"
#include "platform/camera/camera_source.h"

#include <memory>

namespace qv {

// Capture from a V4L2 camera through memory-mapped buffers, in the format chooseCameraFormat()
// picks from what the camera offers. YUYV pictures are handed on from the camera's buffers as
// they are; Motion-JPEG ones are decoded by libavcodec into I420. Time stamps are the driver's
// when it takes them on CLOCK_MONOTONIC, else the time each buffer is received.
class V4l2CameraSource final : public CameraSource {
public:
    explicit V4l2CameraSource(CameraDevice device);
    ~V4l2CameraSource() override; // stops a running capture

    Status start(FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;
    bool isRunning() const override;
    CameraFormat format() const override;

private:
    class Capture;
    CameraDevice m_device;
    std::unique_ptr<Capture> m_capture;
};

} // namespace qv

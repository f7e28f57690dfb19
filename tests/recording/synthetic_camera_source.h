#pragma once

#include "platform/camera/camera_source.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace qv::test {

// The device behind synthetic cameras: it takes one stream at a time, as USB cameras do, and
// counts how often it is opened.
struct SyntheticCameraDevice {
    std::atomic<int> opens = 0;
    std::atomic<bool> streaming = false;
};

// A camera for a machine without one: YUYV pictures (a bright bar moving over grey) at the
// format's frame rate, stamped with the recording clock, behind the same interface as V4L2's.
class SyntheticCameraSource final : public CameraSource {
public:
    explicit SyntheticCameraSource(CameraFormat format, std::shared_ptr<SyntheticCameraDevice> device = nullptr)
        : m_format(format), m_device(std::move(device)) {}
    ~SyntheticCameraSource() override { stop(); }

    Status start(FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    CameraFormat format() const override { return m_running ? m_format : CameraFormat{}; }
    int framesDelivered() const { return m_delivered; }

    // When set, start() fails with it without starting, as a camera another program holds.
    std::optional<Error> refusal;

private:
    CameraFormat m_format;
    std::shared_ptr<SyntheticCameraDevice> m_device;
    bool m_holdsDevice = false;
    std::thread m_thread;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_delivered = 0;
};

} // namespace qv::test

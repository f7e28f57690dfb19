#pragma once

#include "platform/camera/camera_device.h"
#include "platform/camera/camera_source.h"

#include <QHash>

#include <functional>
#include <memory>
#include <mutex>

namespace qv {

// Opens each camera once however many readers it has: the preview panel and the recorder read
// one capture, since a camera (a USB one above all) refuses a second stream. A reader is a
// CameraSource: its start() joins the camera's capture, opening the device for the first
// reader, and its stop() leaves it, closing the device after the last one. Every reader gets
// every picture, in the capture's format, and the capture's end by itself.
class SharedCameraCapture {
public:
    using SourceFactory = std::function<std::unique_ptr<CameraSource>(const CameraDevice& camera)>;

    // The cameras of the process, captured through V4L2.
    static SharedCameraCapture& shared();

    explicit SharedCameraCapture(SourceFactory openCamera);
    ~SharedCameraCapture();
    SharedCameraCapture(const SharedCameraCapture&) = delete;
    SharedCameraCapture& operator=(const SharedCameraCapture&) = delete;

    std::unique_ptr<CameraSource> reader(const CameraDevice& camera);

private:
    class Capture;
    class Reader;

    SourceFactory m_openCamera;
    std::mutex m_mutex; // serialises the readers' start and stop
    QHash<QString, std::weak_ptr<Capture>> m_captures; // by device path
};

} // namespace qv

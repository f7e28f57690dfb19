#pragma once

#include "base/expected.h"
#include "platform/media/media_types.h"

#include <QList>
#include <QSize>

#include <functional>

namespace qv {

enum class CameraPixelFormat { yuyv, mjpeg };

inline constexpr const char* cameraErrorDomain = "Camera";

// The codes of the camera's errors: `unavailable` when the camera is there but will not open for
// us, because another program is using it or access to it is denied.
enum class CameraErrorCode { failed = 1, unavailable = 2 };

// The error of a system call on a camera that failed with `systemError` (an errno value).
Error cameraSystemError(const QString& what, int systemError);
bool isCameraUnavailable(const Error& error);

// A way a camera can deliver pictures.
struct CameraFormat {
    int width = 0;
    int height = 0;
    double frameRate = 0; // the highest the camera offers at this size
    CameraPixelFormat pixelFormat = CameraPixelFormat::yuyv;

    QSize size() const { return QSize(width, height); }
    friend bool operator==(const CameraFormat&, const CameraFormat&) = default;
};

// The format a recording takes from a camera's offer: within `largest`, the biggest picture that
// keeps at least 24 frames per second (else the smoothest one), then the higher frame rate, then
// YUYV, which needs no decoding. Without any format within `largest`, the smallest offered. None
// for an empty offer.
std::optional<CameraFormat> chooseCameraFormat(const QList<CameraFormat>& offered, QSize largest = QSize(1920, 1080));

// One camera picture, valid for the duration of the handler call.
struct CameraFrame {
    // yuyv422 or i420 pixels; timeNs is the time of capture on CLOCK_MONOTONIC (the clock of
    // screen frames and audio buffers).
    VideoFrameView picture;
};

// A running capture from one camera.
class CameraSource {
public:
    // Called on the capture thread for every picture; the pixels are the camera's own buffer,
    // so keep the call short or copy them.
    using FrameHandler = std::function<void(const CameraFrame&)>;
    // Called once on the capture thread when the capture ends by itself (the camera was
    // unplugged); no frame follows. Call stop() afterwards from another thread.
    using ErrorHandler = std::function<void(const Error&)>;

    virtual ~CameraSource() = default;

    // Opens the camera and starts capturing on a thread of its own. Fails, without starting,
    // when the camera cannot be opened or offers nothing usable. Call start and stop from one
    // controlling thread.
    virtual Status start(FrameHandler onFrame, ErrorHandler onError) = 0;
    // Stops and waits for the capture thread; no handler runs after it returns. Never call it
    // from a handler.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The format being captured; empty before start().
    virtual CameraFormat format() const = 0;
};

} // namespace qv

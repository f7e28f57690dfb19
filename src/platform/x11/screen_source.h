#pragma once

#include "base/expected.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// The codes of a screen capture's errors (domain "ScreenCapture"); the message keeps the detail.
inline constexpr const char* screenCaptureErrorDomain = "ScreenCapture";
enum class ScreenCaptureError {
    failed = 1,
    // The screen shrank or its layout changed: the captured region no longer lies on it.
    regionLeftScreen = 2,
    // The connection to the X display ended (the server stopped or dropped us).
    displayLost = 3,
};

enum class ScreenFrameStatus {
    // New pixels of the captured region.
    complete,
    // Nothing in the captured region changed since the last complete frame: the frame carries
    // no pixels (the last complete frame still shows the screen). A recording skips these.
    idle,
};

// One tick of a screen capture. Frames come from a fixed pool of the capture's queue depth,
// so a frame's pixels stay valid, and its buffer is not reused, while any ScreenFramePtr to it
// lives. Release frames promptly: while all of them are held, the capture drops new frames.
struct ScreenFrame {
    // CLOCK_MONOTONIC nanoseconds (qv::monotonicNanoseconds) at which the server was asked for
    // the pixels; the same clock stamps audio buffers and input events.
    qint64 timestamp = 0;
    // The frame interval, 1e9 / frameRate nanoseconds.
    qint64 duration = 0;
    // Counts the delivered frames of one capture from 0; a gap means dropped frames.
    quint64 sequenceNumber = 0;
    ScreenFrameStatus status = ScreenFrameStatus::complete;
    // Pixel size of the captured region.
    QSize size;
    int bytesPerLine = 0;
    // 32 bits per pixel, bytes B, G, R, X in memory (FFmpeg's bgr0): the fourth byte is padding
    // whose value is undefined, so treat the image as opaque. Null for idle frames.
    const uchar* pixels = nullptr;
};

using ScreenFramePtr = std::shared_ptr<const ScreenFrame>;

struct ScreenCaptureSettings {
    // PlatformDisplay::id of the display to capture; empty captures the whole X screen.
    QString displayId;
    // A region of the display, in pixels relative to the display's top-left corner (y down);
    // absent captures the whole display. A recording area given in bottom-left-origin points
    // is converted by the caller. A region reaching past the display is clipped to it.
    std::optional<QRect> area;
    // Ticks per second (1 to 240): one frame, complete or idle, per tick.
    int frameRate = 60;
    // Frames that may be held by the consumer at once (1 to 16); more are dropped.
    int queueDepth = 5;
    // X display name such as ":0"; empty means $DISPLAY.
    QString xDisplay;
    // Top-level windows (X window ids) left out of the frames: where one is visible, the frame
    // shows what lies beneath it.
    QList<quint32> excludedWindows;
    // Also leaves out the desktop's own windows covering the display, where file managers draw
    // the desktop icons; the frames then show the desktop background there.
    bool excludeDesktopWindows = false;
};

struct ScreenCaptureStatistics {
    quint64 completeFrames = 0;
    quint64 idleFrames = 0;
    // Ticks that found every frame of the pool held by the consumer.
    quint64 droppedFrames = 0;
};

// A running capture of a display or of a region of it. The pixels are the display's own: the
// capture neither scales nor converts them (its consumer does), and the pointer is not drawn
// into them.
class ScreenSource {
public:
    // Called on the capture thread for every frame; keep it short (hand the frame to a queue).
    using FrameHandler = std::function<void(ScreenFramePtr)>;
    // Called once on the capture thread when the capture ends by itself (the X server went
    // away, the captured region left the screen); no frame follows. Call stop() afterwards, from another thread, to release it.
    using ErrorHandler = std::function<void(const Error&)>;

    virtual ~ScreenSource() = default;

    // Starts capturing on a thread of its own. Fails, without starting, when the display, the
    // region or the settings are unusable. Call from one controlling thread.
    virtual Status start(const ScreenCaptureSettings& settings, FrameHandler onFrame, ErrorHandler onError) = 0;
    // Stops and waits for the capture thread; no handler runs after it returns. Frames still
    // held stay valid until released. Never call it from a handler.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Size of the frames of the started capture; empty when stopped.
    virtual QSize frameSize() const = 0;
    // The captured region in root-window pixels; empty when stopped.
    virtual QRect captureRect() const = 0;
    // Counts of the started capture, readable from any thread while it runs.
    virtual ScreenCaptureStatistics statistics() const = 0;
    // Replaces the windows left out of the running capture (see ScreenCaptureSettings), from
    // the next tick on. Call from the controlling thread.
    virtual void setExcludedWindows(const QList<quint32>& windows) = 0;
};

} // namespace qv

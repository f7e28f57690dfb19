#pragma once

#include "platform/media/media_types.h"
#include "platform/x11/screen_source.h"

#include <QSize>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>

namespace qv {

// A screen tick as the recording queues it for the encoder: a complete frame's pixels in the
// encoder's own 4:2:0 (planar Y, Cb, Cr; BT.709, limited range), or an idle tick without pixels.
struct Yuv420ScreenFrame {
    // The capture's stamp and frame interval (see ScreenFrame).
    qint64 timestamp = 0;
    qint64 duration = 0;
    ScreenFrameStatus status = ScreenFrameStatus::complete;
    QSize size;
    std::array<const uint8_t*, 3> planes{}; // null for idle ticks
    std::array<int, 3> strides{};

    // The pixels stamped `timeNs`, for the writer.
    VideoFrameView view(qint64 timeNs) const;
};

using Yuv420ScreenFramePtr = std::shared_ptr<const Yuv420ScreenFrame>;

// Converts the capture's frames to 4:2:0 on the capture thread, into a small pool of buffers, so
// that the capture's 4-byte buffer is free again before the next tick and a frame waiting for
// the encoder holds 1.5 bytes a pixel. A frame's buffer is reused once every pointer to it is
// gone. While all are held (the encoder behind for a moment) the capture thread waits for one, up
// to `longestWait`: the capture makes the delay good by ticking sooner afterwards, so a short
// stall delays frames instead of losing them. Only a longer one loses the tick, and counts it.
//
// The first buffer is touched when made, so the first frame faults no page in on the capture
// thread; the others are taken, and so made resident, only while the ones before are held.
class ScreenFrameConverter {
public:
    // `frameSize`: the capture's frame size. `poolSize`: frames that may be held at once, the
    // recording's last picture and the one being encoded included.
    ScreenFrameConverter(QSize frameSize, int poolSize, std::chrono::milliseconds longestWait);
    ScreenFrameConverter(const ScreenFrameConverter&) = delete;
    ScreenFrameConverter& operator=(const ScreenFrameConverter&) = delete;

    // On the capture thread, one caller only. Null when no buffer came free in time.
    Yuv420ScreenFramePtr convert(const ScreenFrame& frame);

    quint64 droppedFrames() const { return m_dropped.load(); }

    struct Pool; // the buffers, shared with the frames that hold them

private:
    const QSize m_frameSize;
    const std::chrono::milliseconds m_longestWait;
    std::shared_ptr<Pool> m_pool;
    std::atomic<quint64> m_dropped{0};
};

} // namespace qv

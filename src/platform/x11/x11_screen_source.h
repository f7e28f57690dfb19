#pragma once

#include "platform/x11/screen_source.h"

#include <memory>

namespace qv {

// Screen capture from an X server: one GetImage of the captured region per tick, into a pool of
// MIT-SHM segments shared with the server (no copy, no allocation per frame). Where MIT-SHM is
// missing or refused (a remote server), it falls back to plain GetImage, which copies every
// frame through the socket, and says so in the log. The DAMAGE extension tells which ticks
// changed nothing in the region: those give idle frames without asking for pixels. X11's
// GetImage never contains the pointer. Left-out windows are painted over, in each complete
// frame, with what lies beneath them (see WindowExclusion).
class X11ScreenSource final : public ScreenSource {
public:
    X11ScreenSource();
    ~X11ScreenSource() override; // stops a running capture

    Status start(const ScreenCaptureSettings& settings, FrameHandler onFrame, ErrorHandler onError) override;
    void stop() override;
    bool isRunning() const override;
    QSize frameSize() const override;
    QRect captureRect() const override;
    ScreenCaptureStatistics statistics() const override;
    void setExcludedWindows(const QList<quint32>& windows) override;

    // Whether the started capture reads through MIT-SHM.
    bool usesSharedMemory() const;
    // Whether the started capture tells unchanged ticks apart (DAMAGE present).
    bool detectsChanges() const;

private:
    class Capture;
    std::unique_ptr<Capture> m_capture;
};

} // namespace qv

#pragma once

#include "platform/x11/screen_source.h"

namespace qv::test {

// A screen capture that starts and never delivers a picture (RecordEngine::setScreenSourceFactory).
class BlankScreen final : public ScreenSource {
public:
    Status start(const ScreenCaptureSettings&, FrameHandler, ErrorHandler) override {
        m_running = true;
        return {};
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    QSize frameSize() const override { return {}; }
    QRect captureRect() const override { return {}; }
    ScreenCaptureStatistics statistics() const override { return {}; }
    void setExcludedWindows(const QList<quint32>&) override {}

private:
    bool m_running = false;
};

} // namespace qv::test

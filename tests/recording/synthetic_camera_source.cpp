#include "synthetic_camera_source.h"

#include "base/monotonic_clock.h"

#include <cerrno>
#include <chrono>

namespace qv::test {

Status SyntheticCameraSource::start(FrameHandler onFrame, ErrorHandler) {
    if (refusal)
        return *refusal;
    if (m_device) {
        ++m_device->opens;
        if (m_device->streaming.exchange(true))
            return cameraSystemError(QStringLiteral("The camera does not start"), EBUSY);
        m_holdsDevice = true;
    }
    m_stopping = false;
    m_running = true;
    m_thread = std::thread([this, onFrame = std::move(onFrame)] {
        const int stride = m_format.width * 2;
        std::vector<uint8_t> pixels(size_t(stride) * m_format.height);
        const qint64 interval = qint64(1e9 / m_format.frameRate);
        qint64 next = monotonicNanoseconds();
        for (int index = 0; !m_stopping; ++index) {
            for (int y = 0; y < m_format.height; ++y)
                for (int x = 0; x < m_format.width; ++x) {
                    uint8_t* pixel = pixels.data() + size_t(y) * stride + x * 2;
                    pixel[0] = (x / 8 + index) % (m_format.width / 8) < 3 ? 220 : 120; // Y
                    pixel[1] = 128;                                                     // U or V
                }
            onFrame({VideoFrameView::packed(pixels.data(), stride, m_format.width, m_format.height,
                                            VideoPixelFormat::yuyv422, monotonicNanoseconds())});
            ++m_delivered;
            next += interval;
            while (!m_stopping && monotonicNanoseconds() < next)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    return {};
}

void SyntheticCameraSource::stop() {
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
    if (m_holdsDevice) {
        m_device->streaming = false;
        m_holdsDevice = false;
    }
}

} // namespace qv::test

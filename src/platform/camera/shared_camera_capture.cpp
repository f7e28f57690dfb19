#include "platform/camera/shared_camera_capture.h"

#include "platform/camera/v4l2_camera_source.h"

#include <algorithm>
#include <vector>

namespace qv {

// One open camera and the readers it feeds. The readers' handlers run under `m_mutex`, so a
// reader that has left gets nothing more.
class SharedCameraCapture::Capture {
public:
    explicit Capture(std::unique_ptr<CameraSource> source) : m_source(std::move(source)) {}
    ~Capture() { m_source->stop(); }

    Status start() {
        return m_source->start([this](const CameraFrame& frame) { deliver(frame); },
                               [this](const Error& error) { end(error); });
    }
    void join(Reader* reader) {
        std::lock_guard lock(m_mutex);
        m_readers.push_back(reader);
    }
    // True when it was the last reader.
    bool leave(Reader* reader) {
        std::lock_guard lock(m_mutex);
        m_readers.erase(std::remove(m_readers.begin(), m_readers.end(), reader), m_readers.end());
        return m_readers.empty();
    }
    bool hasEnded() const {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }
    void stop() { m_source->stop(); }
    CameraSource& source() { return *m_source; }

private:
    void deliver(const CameraFrame& frame);
    void end(const Error& error);

    std::unique_ptr<CameraSource> m_source;
    mutable std::mutex m_mutex;
    std::vector<Reader*> m_readers;
    bool m_ended = false;
};

class SharedCameraCapture::Reader final : public CameraSource {
public:
    Reader(SharedCameraCapture& owner, CameraDevice camera) : m_owner(owner), m_camera(std::move(camera)) {}
    ~Reader() override { stop(); }

    Status start(FrameHandler onFrame, ErrorHandler onError) override {
        std::lock_guard lock(m_owner.m_mutex);
        if (m_capture)
            return Error{QStringLiteral("Camera"), 1, QStringLiteral("The camera is already being read")};
        std::shared_ptr<Capture> capture = m_owner.m_captures.value(m_camera.path).lock();
        if (!capture || capture->hasEnded()) {
            std::unique_ptr<CameraSource> source = m_owner.m_openCamera(m_camera);
            if (!source)
                return Error{QStringLiteral("Camera"), 1,
                             QStringLiteral("The camera %1 is not connected").arg(m_camera.name)};
            capture = std::make_shared<Capture>(std::move(source));
            if (Status started = capture->start(); !started)
                return started;
            m_owner.m_captures.insert(m_camera.path, capture);
        }
        m_onFrame = std::move(onFrame);
        m_onError = std::move(onError);
        capture->join(this);
        m_capture = std::move(capture);
        return {};
    }

    void stop() override {
        std::lock_guard lock(m_owner.m_mutex);
        if (!m_capture)
            return;
        if (m_capture->leave(this)) {
            m_capture->stop();
            if (m_owner.m_captures.value(m_camera.path).lock() == m_capture)
                m_owner.m_captures.remove(m_camera.path);
        }
        m_capture.reset();
    }

    bool isRunning() const override { return m_capture && !m_capture->hasEnded() && m_capture->source().isRunning(); }
    CameraFormat format() const override { return m_capture ? m_capture->source().format() : CameraFormat{}; }

    FrameHandler m_onFrame;
    ErrorHandler m_onError;

private:
    SharedCameraCapture& m_owner;
    const CameraDevice m_camera;
    std::shared_ptr<Capture> m_capture;
};

void SharedCameraCapture::Capture::deliver(const CameraFrame& frame) {
    std::lock_guard lock(m_mutex);
    for (Reader* reader : m_readers)
        reader->m_onFrame(frame);
}

void SharedCameraCapture::Capture::end(const Error& error) {
    std::lock_guard lock(m_mutex);
    m_ended = true;
    for (Reader* reader : m_readers)
        reader->m_onError(error);
}

SharedCameraCapture& SharedCameraCapture::shared() {
    static SharedCameraCapture* const cameras =
        new SharedCameraCapture([](const CameraDevice& camera) { return std::make_unique<V4l2CameraSource>(camera); });
    return *cameras;
}

SharedCameraCapture::SharedCameraCapture(SourceFactory openCamera) : m_openCamera(std::move(openCamera)) {}

SharedCameraCapture::~SharedCameraCapture() = default;

std::unique_ptr<CameraSource> SharedCameraCapture::reader(const CameraDevice& camera) {
    return std::make_unique<Reader>(*this, camera);
}

} // namespace qv

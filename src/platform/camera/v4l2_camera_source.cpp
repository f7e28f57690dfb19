#include "platform/camera/v4l2_camera_source.h"

#include "base/logging.h"
#include "base/monotonic_clock.h"
#include "platform/camera/mjpeg_decoder.h"
#include "platform/camera/v4l2_support.h"

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qv {
namespace {

constexpr quint32 bufferCount = 4;

Error cameraError(const QString& message) {
    return Error{QString::fromLatin1(cameraErrorDomain), int(CameraErrorCode::failed), message};
}

Error systemError(const QString& what) {
    return cameraSystemError(what, errno);
}

struct MappedBuffer {
    void* start = MAP_FAILED;
    size_t length = 0;
};

} // namespace

class V4l2CameraSource::Capture {
public:
    ~Capture() {
        for (const MappedBuffer& buffer : m_buffers)
            if (buffer.start != MAP_FAILED)
                munmap(buffer.start, buffer.length);
        if (m_fd >= 0)
            close(m_fd);
        if (m_wakeFd >= 0)
            close(m_wakeFd);
    }

    Status open(const CameraDevice& device, FrameHandler onFrame, ErrorHandler onError) {
        m_onFrame = std::move(onFrame);
        m_onError = std::move(onError);
        m_fd = ::open(device.path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return systemError(QStringLiteral("Cannot open the camera %1").arg(device.path));
        const std::optional<CameraFormat> chosen = chooseCameraFormat(v4l2::offeredFormats(m_fd));
        if (!chosen)
            return cameraError(QStringLiteral("The camera %1 offers neither YUYV nor Motion-JPEG").arg(device.name));
        if (Status set = setFormat(*chosen); !set)
            return set;
        if (m_format.pixelFormat == CameraPixelFormat::mjpeg) {
            auto decoder = MjpegDecoder::create();
            if (!decoder)
                return decoder.error();
            m_decoder = std::move(*decoder);
        }
        if (Status mapped = mapBuffers(); !mapped)
            return mapped;
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (v4l2::control(m_fd, VIDIOC_STREAMON, &type) != 0)
            return systemError(QStringLiteral("The camera does not start"));
        m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            return systemError(QStringLiteral("Cannot create the camera's wake-up descriptor"));
        QV_LOG_INFO("Camera {} captures {}x{} at {} frames per second ({})", device.name, m_format.width,
                    m_format.height, m_format.frameRate,
                    m_format.pixelFormat == CameraPixelFormat::yuyv ? "YUYV" : "Motion-JPEG");
        m_running = true;
        m_thread = std::thread([this] { run(); });
        return {};
    }

    void stop() {
        m_stopping = true;
        const uint64_t one = 1;
        if (m_wakeFd >= 0)
            [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
        if (m_thread.joinable())
            m_thread.join();
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (m_fd >= 0)
            v4l2::control(m_fd, VIDIOC_STREAMOFF, &type);
    }

    bool isRunning() const { return m_running; }
    CameraFormat format() const { return m_format; }

private:
    Status setFormat(const CameraFormat& wanted) {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = quint32(wanted.width);
        format.fmt.pix.height = quint32(wanted.height);
        format.fmt.pix.pixelformat = v4l2::fourcc(wanted.pixelFormat);
        format.fmt.pix.field = V4L2_FIELD_NONE;
        if (v4l2::control(m_fd, VIDIOC_S_FMT, &format) != 0)
            return systemError(QStringLiteral("The camera refuses its own format"));
        if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV && format.fmt.pix.pixelformat != V4L2_PIX_FMT_MJPEG &&
            format.fmt.pix.pixelformat != V4L2_PIX_FMT_JPEG)
            return cameraError(QStringLiteral("The camera changed to a format it cannot deliver to us"));
        m_format.width = int(format.fmt.pix.width);
        m_format.height = int(format.fmt.pix.height);
        m_format.pixelFormat =
            format.fmt.pix.pixelformat == V4L2_PIX_FMT_YUYV ? CameraPixelFormat::yuyv : CameraPixelFormat::mjpeg;
        m_bytesPerLine = int(format.fmt.pix.bytesperline ? format.fmt.pix.bytesperline : format.fmt.pix.width * 2);

        v4l2_streamparm parameters{};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (wanted.frameRate > 0) {
            parameters.parm.capture.timeperframe = {1000, quint32(wanted.frameRate * 1000 + 0.5)};
            v4l2::control(m_fd, VIDIOC_S_PARM, &parameters);
        }
        m_format.frameRate = wanted.frameRate > 0 ? wanted.frameRate : 30;
        if (v4l2::control(m_fd, VIDIOC_G_PARM, &parameters) == 0 && parameters.parm.capture.timeperframe.numerator > 0)
            m_format.frameRate =
                double(parameters.parm.capture.timeperframe.denominator) / parameters.parm.capture.timeperframe.numerator;
        return {};
    }

    Status mapBuffers() {
        v4l2_requestbuffers request{};
        request.count = bufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (v4l2::control(m_fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
            return systemError(QStringLiteral("The camera gives no capture buffers"));
        m_buffers.resize(request.count);
        for (quint32 index = 0; index < request.count; ++index) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = index;
            if (v4l2::control(m_fd, VIDIOC_QUERYBUF, &buffer) != 0)
                return systemError(QStringLiteral("The camera's buffer cannot be questioned"));
            m_buffers[index].length = buffer.length;
            m_buffers[index].start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
            if (m_buffers[index].start == MAP_FAILED)
                return systemError(QStringLiteral("The camera's buffer cannot be mapped"));
            if (v4l2::control(m_fd, VIDIOC_QBUF, &buffer) != 0)
                return systemError(QStringLiteral("The camera does not take its buffer"));
        }
        return {};
    }

    void run() {
        pthread_setname_np(pthread_self(), "videoQueue");
        pollfd descriptors[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        while (!m_stopping) {
            if (poll(descriptors, 2, 1000) < 0 && errno != EINTR) {
                fail(systemError(QStringLiteral("Waiting for the camera failed")));
                return;
            }
            if (m_stopping)
                break;
            if (descriptors[0].revents & (POLLERR | POLLHUP)) {
                fail(cameraError(QStringLiteral("The camera went away")));
                return;
            }
            if (!(descriptors[0].revents & POLLIN))
                continue;
            if (!takeFrame())
                return;
        }
        m_running = false;
    }

    // Hands the next filled buffer on and gives it back; false when the capture has ended.
    bool takeFrame() {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (v4l2::control(m_fd, VIDIOC_DQBUF, &buffer) != 0) {
            if (errno == EAGAIN)
                return true;
            fail(errno == ENODEV ? cameraError(QStringLiteral("The camera was unplugged"))
                                 : systemError(QStringLiteral("The camera stopped delivering")));
            return false;
        }
        const bool monotonic = (buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
        const qint64 timeNs = monotonic && (buffer.timestamp.tv_sec || buffer.timestamp.tv_usec)
                                  ? qint64(buffer.timestamp.tv_sec) * 1'000'000'000 + qint64(buffer.timestamp.tv_usec) * 1000
                                  : monotonicNanoseconds();
        if (!(buffer.flags & V4L2_BUF_FLAG_ERROR))
            deliver(static_cast<const uint8_t*>(m_buffers[buffer.index].start), buffer.bytesused, timeNs);
        if (v4l2::control(m_fd, VIDIOC_QBUF, &buffer) != 0) {
            fail(systemError(QStringLiteral("The camera does not take its buffer back")));
            return false;
        }
        return true;
    }

    void deliver(const uint8_t* data, size_t size, qint64 timeNs) {
        CameraFrame frame;
        if (m_format.pixelFormat == CameraPixelFormat::yuyv) {
            if (size < size_t(m_bytesPerLine) * m_format.height)
                return; // a short picture: skipped
            frame.picture = VideoFrameView::packed(data, m_bytesPerLine, m_format.width, m_format.height,
                                                   VideoPixelFormat::yuyv422, timeNs);
        } else {
            Expected<VideoFrameView> decoded = m_decoder->decode(data, size, timeNs);
            if (!decoded) {
                QV_LOG_VERBOSE("Camera picture skipped: {}", decoded.error().message);
                return;
            }
            frame.picture = *decoded;
        }
        m_onFrame(frame);
    }

    void fail(const Error& error) {
        m_running = false;
        if (m_onError)
            m_onError(error);
    }

    FrameHandler m_onFrame;
    ErrorHandler m_onError;
    int m_fd = -1;
    int m_wakeFd = -1;
    CameraFormat m_format;
    int m_bytesPerLine = 0;
    std::vector<MappedBuffer> m_buffers;
    std::unique_ptr<MjpegDecoder> m_decoder;
    std::thread m_thread;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_stopping = false;
};

V4l2CameraSource::V4l2CameraSource(CameraDevice device) : m_device(std::move(device)) {}

V4l2CameraSource::~V4l2CameraSource() {
    stop();
}

Status V4l2CameraSource::start(FrameHandler onFrame, ErrorHandler onError) {
    if (m_capture)
        return cameraError(QStringLiteral("The camera is already capturing"));
    auto capture = std::make_unique<Capture>();
    if (Status opened = capture->open(m_device, std::move(onFrame), std::move(onError)); !opened)
        return opened;
    m_capture = std::move(capture);
    return {};
}

void V4l2CameraSource::stop() {
    if (!m_capture)
        return;
    m_capture->stop();
    m_capture.reset();
}

bool V4l2CameraSource::isRunning() const {
    return m_capture && m_capture->isRunning();
}

CameraFormat V4l2CameraSource::format() const {
    return m_capture ? m_capture->format() : CameraFormat{};
}

} // namespace qv

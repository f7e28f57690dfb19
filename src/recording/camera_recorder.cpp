#include "recording/camera_recorder.h"

#include "base/logging.h"
#include "base/monotonic_clock.h"
#include "platform/camera/v4l2_camera_list.h"
#include "platform/camera/shared_camera_capture.h"
#include "recording/sc_context.h"


#include <cstdio>
#include <limits>
#include <utility>

namespace qv {
namespace {

// The camera's one capture, which the preview panel may be reading already.
std::unique_ptr<CameraSource> sharedCamera(const CaptureDevice& camera) {
    for (const CameraDevice& device : V4l2CameraList::cameras())
        if (device.id == camera.id || device.path == camera.id)
            return SharedCameraCapture::shared().reader(device);
    return nullptr;
}

// The camera's first frame after a resume tells, on standard output, how far its frames now
// move back: the pause it adds to the offset the camera used before, and the frame's capture
// time. `cameraOffset` is that offset; only the camera's delivery thread touches it.
void traceOffsetAfterResume(qint64& cameraOffset, qint64 captureNs) {
    const PauseTimeline pauses = SCContext::pauseTimeline();
    if (!pauses.map(captureNs))
        return; // captured while paused: dropped
    const qint64 offset = pauses.offsetAt(captureNs);
    if (offset == cameraOffset)
        return;
    const qint64 previous = std::exchange(cameraOffset, offset);
    std::printf("计算时间偏移\n");
    std::printf("adding %s to %s (pts %s)\n", qPrintable(secondsText(offset - previous)),
                qPrintable(secondsText(previous)), qPrintable(secondsText(captureNs)));
    std::printf("%s%s\n", previous == 0 ? "设置时间偏移: " : "更新时间偏移: ", qPrintable(secondsText(offset)));
    std::fflush(stdout);
}

} // namespace

std::shared_ptr<CameraRecorder> CameraRecorder::shared() {
    static const std::shared_ptr<CameraRecorder> recorder = std::make_shared<CameraRecorder>(sharedCamera);
    return recorder;
}

CameraRecorder::CameraRecorder(SourceFactory makeSource, RecordingStateManager& states)
    : m_makeSource(std::move(makeSource)), m_states(states) {}

CameraRecorder::~CameraRecorder() {
    if (m_source)
        m_source->stop();
}

std::optional<VideoEncoderSettings> CameraRecorder::cameraVideoSettings(const CameraFormat& format,
                                                                        const RecordingDefaults& defaults) {
    constexpr qint64 limit = std::numeric_limits<qint32>::max();
    const qint64 frameRate = qint64(format.frameRate);
    const qint64 bitRate = qint64(format.width) * format.height * 24;
    if (format.width <= 0 || format.height <= 0 || frameRate <= 0 || frameRate > limit / 2 || bitRate > limit)
        return std::nullopt;
    VideoEncoderSettings settings;
    settings.width = format.width;
    settings.height = format.height;
    settings.codec = defaults.encoder == QLatin1String("h265") ? VideoCodec::hevc : VideoCodec::h264;
    settings.averageBitRate = bitRate;
    settings.frameRate = double(frameRate);
    settings.keyFrameInterval = int(frameRate * 2);
    settings.timing = FrameTiming::variable;
    return settings;
}

void CameraRecorder::startRecording(const CaptureDevice& camera, const QString& path, const RecordingSession&) {
    stopRecording();
    m_path = path;
    m_states.setState(SourceState::preparing(), RecordingSource::camera);
    m_source = m_makeSource(camera);
    if (!m_source) {
        QV_LOG_ERROR("Failed to create camera input: no camera {}", camera.name.isEmpty() ? camera.id : camera.name);
        dropOut(RecordError::invalidDevice, QStringLiteral("the camera is not connected"));
        return;
    }
    // Frames go to the track once it is there; the writer needs the camera's format first.
    const Status started = m_source->start(
        [offset = qint64(0)](const CameraFrame& frame) mutable {
            if (const std::shared_ptr<RecordedVideoTrack> track = SCContext::cameraTrack()) {
                traceOffsetAfterResume(offset, frame.picture.timeNs);
                track->append(frame.picture);
            }
        },
        [](const Error& error) {
            QV_LOG_WARNING("The camera drops out of the recording: {}", error.message);
            SCContext::reportSourceFailure(RecordingSource::camera, error);
        });
    if (!started) {
        QV_LOG_ERROR("Failed to create camera input: {}", started.error().message);
        m_source.reset();
        // A camera another program is using is there but will not open for us.
        dropOut(isCameraUnavailable(started.error()) ? RecordError::deviceAccessDenied : RecordError::setupFailed,
                QStringLiteral("the camera %1 cannot be opened: %2")
                    .arg(camera.name.isEmpty() ? camera.id : camera.name, started.error().message));
        return;
    }
    const CameraFormat format = m_source->format();
    const std::optional<VideoEncoderSettings> video = cameraVideoSettings(format, RecordingDefaults::read());
    auto writer = video ? MediaFileWriter::create(recordingWriterSettings(path, video, std::nullopt))
                        : Expected<std::unique_ptr<MediaFileWriter>>(Error{QStringLiteral("Camera"), 1,
                                                                           QStringLiteral("the camera's format cannot be encoded")});
    if (!writer) {
        QV_LOG_ERROR("Failed to setup camera video writer: {}", writer.error().message);
        m_source->stop();
        m_source.reset();
        dropOut(RecordError::writingFailed, writer.error().message);
        return;
    }
    SCContext::setCameraTrack(std::make_shared<RecordedVideoTrack>(RecordingSource::camera, std::move(*writer), m_states));
}

void CameraRecorder::stopRecording() {
    if (!m_source)
        return;
    m_source->stop(); // no frame is appended after this
    m_source.reset();
    m_states.setState(SourceState::notStarted(), RecordingSource::camera);
    QV_LOG_INFO("Camera recording stopped: {}", m_path);
}

bool CameraRecorder::isRecording() const {
    return m_source && m_source->isRunning();
}

// The engine logs the failure and lists it among the recording's problems.
void CameraRecorder::dropOut(RecordError kind, const QString& reason) {
    const Error error = recordError(kind, reason);
    m_states.setState(SourceState::error(error), RecordingSource::camera);
    SCContext::reportSourceFailure(RecordingSource::camera, error);
}

} // namespace qv

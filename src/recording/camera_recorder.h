#pragma once

#include "platform/camera/camera_source.h"
#include "platform/media/media_file_writer.h"
#include "recording/capture_configuration.h"
#include "recording/optional_sources.h"
#include "recording/recording_state_manager.h"

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// Records the chosen camera into "recorded_output_camera.mp4": a crash-safe writer at the
// camera's size and frame rate, whose track (SCContext::cameraTrack()) cuts the pauses out and
// takes part in the start protocol as the `camera` source. The engine finishes the file after
// stopRecording() and before it opens the project. A camera that cannot be opened, or that is
// unplugged during the recording, drops out with a warning; the recording goes on without it.
class CameraRecorder final : public CameraRecording {
public:
    // The camera of a recording request (a CameraDevice id or a device path); null when there is
    // no such camera.
    using SourceFactory = std::function<std::unique_ptr<CameraSource>(const CaptureDevice& camera)>;

    // The recorder of the process, capturing through V4L2.
    static std::shared_ptr<CameraRecorder> shared();

    explicit CameraRecorder(SourceFactory makeSource, RecordingStateManager& states = RecordingStateManager::shared());
    ~CameraRecorder() override;

    void startRecording(const CaptureDevice& camera, const QString& path, const RecordingSession& session) override;
    void stopRecording() override;
    bool isRecording() const;

    // The camera file's video stream: HEVC when "encoder" is exactly "h265", H.264 otherwise; an
    // average bit rate of width × height × 24; the camera's frame rate (whole frames) and a key
    // frame at least every two seconds' worth of frames. None for a format it cannot encode
    // (no size or frame rate, or numbers past 32 bits).
    static std::optional<VideoEncoderSettings> cameraVideoSettings(const CameraFormat& format,
                                                                   const RecordingDefaults& defaults);

private:
    void dropOut(RecordError kind, const QString& reason);

    SourceFactory m_makeSource;
    RecordingStateManager& m_states;
    std::unique_ptr<CameraSource> m_source;
    QString m_path;
};

} // namespace qv

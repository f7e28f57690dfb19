#pragma once

#include "project/stream_type.h"

#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace qv {

// The fixed names of the files a recording leaves in its project folder.
namespace RecordedFileName {
inline const QString screenVideo = QStringLiteral("recorded_output.mp4");
inline const QString cameraVideo = QStringLiteral("recorded_output_camera.mp4");
inline const QString mouseData = QStringLiteral("recorded_output_mouse.json");
inline const QString microphoneAudio = QStringLiteral("recorded_output_mic.m4a");
inline const QString systemAudio = QStringLiteral("recorded_output_system.m4a");
inline const QString keyboardData = QStringLiteral("recorded_output_keyboard.json");
} // namespace RecordedFileName

// The output resolution, kept apart from the input size although it follows it.
struct VideoResolution {
    double width = 0;
    double height = 0;
    bool operator==(const VideoResolution&) const = default;
};

// What one project's recorded media are: sizes, rates, durations and where the files lie.
// Held in memory only and shared by reference between the components working on a project.
class VideoConfig {
public:
    // Where the recorded files lie. A location left unset resolves to the project folder
    // joined with the file's fixed name.
    class FilePaths {
    public:
        FilePaths();

        QString projectDirectory;
        std::optional<QString> videoURL;
        std::optional<QString> cameraVideoURL;
        std::optional<QString> mouseDataURL;
        std::optional<QString> microphoneAudioURL;
        std::optional<QString> systemAudioURL;
        std::optional<QString> keyboardDataURL;

        void setProjectDirectory(const QString& directory) { projectDirectory = directory; }
        // Sets all six locations to the project folder joined with their names.
        void fillFromProjectDirectory();

        QString videoPath() const { return resolve(videoURL, RecordedFileName::screenVideo); }
        QString cameraVideoPath() const { return resolve(cameraVideoURL, RecordedFileName::cameraVideo); }
        QString mouseDataPath() const { return resolve(mouseDataURL, RecordedFileName::mouseData); }
        QString microphoneAudioPath() const { return resolve(microphoneAudioURL, RecordedFileName::microphoneAudio); }
        QString systemAudioPath() const { return resolve(systemAudioURL, RecordedFileName::systemAudio); }
        QString keyboardDataPath() const { return resolve(keyboardDataURL, RecordedFileName::keyboardData); }

    private:
        QString resolve(const std::optional<QString>& stored, const QString& name) const;
    };

    double inputWidth = 3456;
    double inputHeight = 2234;
    double fps = 10;
    double renderFps = 10;
    VideoResolution resolution{3456, 2234};
    double duration = 0;
    qint64 totalFrames = 0;
    double cameraInputWidth = 1920;
    double cameraInputHeight = 1080;
    double cameraFps = 30;
    double cameraDuration = 0;
    qint64 cameraTotalFrames = 0;
    std::optional<StreamType> streamType;
    std::optional<QRectF> area;
    double actualDuration = 0;
    FilePaths filePaths;

    void updateInputSize(double width, double height);
    void updateFPS(double newFps) { fps = newFps; }
    void updateRenderFPS(double newFps) { renderFps = newFps; }
    void updateDuration(double newDuration);
    void updateActualDuration(double newDuration) { actualDuration = newDuration; }
    void updateCameraInputSize(double width, double height);
    void updateCameraFPS(double newFps) { cameraFps = newFps; }
    void updateCameraDuration(double newDuration);
};

using VideoConfigPtr = std::shared_ptr<VideoConfig>;

// ceil(rate × duration); 0 when the product is not finite or does not fit 64 bits.
qint64 frameCount(double rate, double duration);

} // namespace qv

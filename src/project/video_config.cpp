#include "project/video_config.h"

#include <QDir>
#include <QStandardPaths>

#include <cmath>

namespace qv {

qint64 frameCount(double rate, double duration) {
    const double frames = std::ceil(rate * duration);
    // 2^63 is the first value that no longer fits.
    if (!std::isfinite(frames) || frames >= 9223372036854775808.0 || frames < -9223372036854775808.0)
        return 0;
    return qint64(frames);
}

VideoConfig::FilePaths::FilePaths() {
    projectDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (projectDirectory.isEmpty())
        projectDirectory = QDir::homePath();
}

void VideoConfig::FilePaths::fillFromProjectDirectory() {
    const QDir folder(projectDirectory);
    videoURL = folder.filePath(RecordedFileName::screenVideo);
    cameraVideoURL = folder.filePath(RecordedFileName::cameraVideo);
    mouseDataURL = folder.filePath(RecordedFileName::mouseData);
    microphoneAudioURL = folder.filePath(RecordedFileName::microphoneAudio);
    systemAudioURL = folder.filePath(RecordedFileName::systemAudio);
    keyboardDataURL = folder.filePath(RecordedFileName::keyboardData);
}

QString VideoConfig::FilePaths::resolve(const std::optional<QString>& stored, const QString& name) const {
    return stored ? *stored : QDir(projectDirectory).filePath(name);
}

void VideoConfig::updateInputSize(double width, double height) {
    inputWidth = width;
    inputHeight = height;
    resolution = {width, height};
}

void VideoConfig::updateDuration(double newDuration) {
    duration = newDuration;
    totalFrames = frameCount(fps, duration);
}

void VideoConfig::updateCameraInputSize(double width, double height) {
    cameraInputWidth = width;
    cameraInputHeight = height;
}

void VideoConfig::updateCameraDuration(double newDuration) {
    cameraDuration = newDuration;
    cameraTotalFrames = frameCount(cameraFps, cameraDuration);
}

} // namespace qv

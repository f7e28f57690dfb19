#include "ui/sidebar/scene_snapshot.h"

#include "base/logging.h"
#include "platform/media/video_frame_reader.h"
#include "render/offscreen_renderer.h"
#include "scene/scene3d.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtConcurrent>

#include <optional>

namespace qv {

namespace {

// The picture on screen at `seconds` of a recorded file, none when it cannot be read.
std::optional<VideoFrame> frameAt(const QString& path, double seconds) {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    auto reader = VideoFrameReader::open(path, VideoPixelFormat::rgba);
    if (!reader || !(*reader)->seek(seconds))
        return std::nullopt;
    auto frame = (*reader)->readFrame();
    if (!frame || !*frame)
        return std::nullopt;
    return std::move(**frame);
}

FrameImage imageOf(const std::optional<VideoFrame>& frame) {
    if (!frame)
        return std::monostate{};
    return PixelView{frame->pixels.data(), frame->stride, QSize(frame->width, frame->height), 0,
                     PixelView::Order::rgba};
}

// The copy lives on the main thread (its timers and signals belong there): it is released there.
void releaseOnMainThread(std::shared_ptr<Scene3D> scene) {
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [scene = std::move(scene)] {}, Qt::QueuedConnection);
}

} // namespace

QFuture<QImage> snapshotSceneFrame(const Scene3D& editorScene, double time, QSize size) {
    const QString projectDirectory = editorScene.projectDirectory();
    const SceneConfig settings = editorScene.makeSceneConfig();
    const VideoConfigPtr videoConfig = editorScene.videoConfig();
    const double sourceTime = editorScene.sourceTime(time);
    const bool withCamera = editorScene.cameraVideoPlaneNode() != nullptr;
    return QtConcurrent::run([=]() -> QImage {
        std::shared_ptr<Scene3D> scene = Scene3D::forExport(projectDirectory, settings, videoConfig);
        if (!scene) {
            QV_LOG_ERROR("Snapshot: the scene of {} could not be made", projectDirectory);
            return {};
        }
        scene->update(time);
        const std::optional<VideoFrame> screen = frameAt(scene->videoConfig()->filePaths.videoPath(), sourceTime);
        const std::optional<VideoFrame> camera =
            withCamera ? frameAt(scene->videoConfig()->filePaths.cameraVideoPath(), sourceTime) : std::nullopt;
        auto renderer = OffscreenRenderer::create(QSizeF(size), 1);
        if (!renderer) {
            QV_LOG_ERROR("Snapshot: no offscreen renderer: {}", renderer.error().description());
            releaseOnMainThread(std::move(scene));
            return {};
        }
        QImage image = (*renderer)->renderImage(scene->nodeTree(), {imageOf(screen), imageOf(camera)});
        releaseOnMainThread(std::move(scene));
        return image.copy();
    });
}

} // namespace qv

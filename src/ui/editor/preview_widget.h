#pragma once

#include "platform/gl/gl_framebuffer.h"

#include <QOpenGLWidget>

#include <memory>
#include <optional>

namespace qv {

class PreviewFrameLoader;
class Scene3D;
class SceneRenderer;
class TimelineViewModel;

// The live preview: the composed frame of the project at the playhead, drawn with the shared
// scene renderer. It never draws on a timer: only a playhead change, a scene's redraw request,
// a newly decoded frame or a resize asks for a paint. The playhead is read from the view model
// and never changed; it is mapped to the recording's time through the scene's segments, and
// the two frame loaders decode the screen and camera frames of that time off the main thread.
class PreviewWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    PreviewWidget(TimelineViewModel& model, std::shared_ptr<Scene3D> scene, QWidget* parent = nullptr);
    ~PreviewWidget() override;

    // The timeline time shown, and the recording time its frames come from.
    double currentTime() const { return m_currentTime; }
    double sourceTime() const;
    // Paints since creation; an idle preview does not add any.
    quint64 paintCount() const { return m_paintCount; }
    // True once the frames of the current time have been decoded and drawn.
    bool isShowingCurrentFrames() const;
    // Why the preview cannot draw (no OpenGL 3.3), empty when it can.
    const QString& failure() const { return m_failure; }

    static QSurfaceFormat surfaceFormat();

signals:
    // After each paint that showed the decoded frames of the current time.
    void currentFramesDrawn(double timelineTime);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void followPlayhead();
    void drawFailure();

    TimelineViewModel& m_model;
    std::shared_ptr<Scene3D> m_scene;
    double m_currentTime = -1;
    std::unique_ptr<SceneRenderer> m_renderer;
    std::optional<GlFramebuffer> m_target;
    PreviewFrameLoader* m_screen = nullptr;
    PreviewFrameLoader* m_camera = nullptr;
    quint64 m_paintCount = 0;
    QString m_failure;
};

} // namespace qv

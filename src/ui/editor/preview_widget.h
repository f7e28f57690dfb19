#pragma once

#include <QWidget>

#include <memory>

namespace qv {

class PreviewFrameLoader;
class PreviewFrameRenderer;
class Scene3D;
class TimelineViewModel;

// The live preview: the composed frame of the project at the playhead, drawn with the export's
// scene renderer in a headless context of its own and painted as an image, so a new frame
// repaints and flushes only this widget's area of the window. It never draws on a timer: only a
// playhead change, a scene's redraw request, a newly decoded frame or a resize asks for a paint.
// The playhead is read from the view model and never changed; it is mapped to the recording's
// time through the scene's segments, and the two frame loaders decode the screen and camera
// frames of that time off the main thread. The renderer is made on a worker (its programs take
// a while to compile); until then the preview shows its dark background.
class PreviewWidget : public QWidget {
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
    // The renderer is made (off the main thread, after construction) and can draw.
    bool isRendererReady() const { return m_renderer != nullptr; }

signals:
    // After each paint that showed the decoded frames of the current time, once the window
    // has put it on the screen.
    void currentFramesDrawn(double timelineTime);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followPlayhead();
    void startRenderer();
    void drawPlaceholder(QPainter& painter);

    TimelineViewModel& m_model;
    std::shared_ptr<Scene3D> m_scene;
    double m_currentTime = -1;
    std::unique_ptr<PreviewFrameRenderer> m_renderer;
    PreviewFrameLoader* m_screen = nullptr;
    PreviewFrameLoader* m_camera = nullptr;
    quint64 m_paintCount = 0;
    QString m_failure;
};

} // namespace qv

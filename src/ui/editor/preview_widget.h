#pragma once

#include "export/preview_frame_loader.h"
#include "export/preview_frame_renderer.h"
#include "scene/scene_node.h"

#include <QImage>
#include <QWidget>

#include <deque>
#include <memory>

namespace qv {

class Scene3D;
class TimelineViewModel;

// Frame loaders made ahead of the preview, so that its first frames decode while the scene
// loads (null: none made).
struct PreviewFrameSources {
    std::unique_ptr<PreviewFrameLoader> screen;
    std::unique_ptr<PreviewFrameLoader> camera;
};

// What the preview says when it cannot draw: a sentence in the interface's language, then the
// context's or the compiler's own words. Empty for Failure::none.
QString previewFailureText(PreviewFrameRenderer::Failure reason, const QString& detail);

// The live preview: the composed frame of the project at the playhead, drawn at the widget's
// size in device pixels by the export's scene renderer on a render thread of its own and painted
// as an image, so a new frame repaints and flushes only this widget's area of the window, and
// the window's thread never waits for GL. It never draws on a timer: only a playhead change, a
// scene's redraw request, a newly decoded frame or a resize asks for a frame; a paint shows the
// latest finished one. The playhead is read from the view model and never changed; it is mapped
// to the recording's time through the scene's segments, and the two frame loaders decode the
// screen and camera frames of that time off the main thread. Until the first frame is drawn the
// preview shows its dark background.
class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    // `renderer` (the window's) outlives the widget. The widget reads the loaders of `sources`
    // that load the scene's videos, drops the others and makes those it lacks.
    PreviewWidget(TimelineViewModel& model, std::shared_ptr<Scene3D> scene, PreviewFrameRenderer& renderer,
                  PreviewFrameSources sources = {}, QWidget* parent = nullptr);
    ~PreviewWidget() override;

    // The timeline time shown, and the recording time its frames come from.
    double currentTime() const { return m_currentTime; }
    double sourceTime() const;
    // Paints since creation; an idle preview does not add any.
    quint64 paintCount() const { return m_paintCount; }
    // True once the frames of the current time have been decoded, drawn with the scene as it
    // is and painted.
    bool isShowingCurrentFrames() const;
    // Why the preview cannot draw, as it says so; empty when it can.
    QString failure() const { return previewFailureText(m_failureReason, m_failureDetail); }
    // The renderer is made (on its thread, after construction) and can draw.
    bool isRendererReady() const;

signals:
    // After each paint that showed the decoded frames of the current time, once the window
    // has put it on the screen.
    void currentFramesDrawn(double timelineTime);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What a frame was drawn from.
    struct Drawn {
        quint64 id = 0;
        double time = -1;
        bool currentFrames = false;  // the decoded frames of that time
    };

    void followPlayhead();
    void frameArrived(const PreviewFrameLoader& loader);
    void requestFrame();
    void renderFrame();
    void showFrame(quint64 id, const QImage& image);
    void rendererReadyChanged();
    bool loadersAreCurrent() const;
    // No screen frame has come yet, or no camera frame while the camera shows.
    bool lacksFirstFrames() const;
    void drawPlaceholder(QPainter& painter);

    TimelineViewModel& m_model;
    std::shared_ptr<Scene3D> m_scene;
    double m_currentTime = -1;
    PreviewFrameRenderer& m_renderer;
    PreviewFrameLoader* m_screen = nullptr;
    PreviewFrameLoader* m_camera = nullptr;
    NodeTreeSnapshots m_snapshots;
    bool m_frameRequested = false;
    quint64 m_lastFrameId = 0;
    std::deque<Drawn> m_inFlight;
    QImage m_image;  // the latest finished frame
    Drawn m_imageDrawn;
    Drawn m_painted;  // the frame the last paint showed
    quint64 m_paintCount = 0;
    PreviewFrameRenderer::Failure m_failureReason = PreviewFrameRenderer::Failure::none;
    QString m_failureDetail;
};

} // namespace qv

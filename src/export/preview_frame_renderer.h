#pragma once

#include "platform/media/media_types.h"
#include "render/scene_renderer.h"
#include "scene/scene_node.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector4D>

#include <memory>
#include <optional>
#include <vector>

namespace qv {

class SerialQueue;

// Draws the editor preview's frames with the export's scene renderer on a thread of its own,
// which makes the headless GL context (its programs take a while to compile) and is the only
// thread to use it, and reads each frame back into an image the preview widget paints. The
// window's thread hands over what a frame needs (a copy of the node tree, the decoded frames,
// the size) and gets the image back: it never waits for GL. The window stays a plain raster
// window: a new frame repaints and flushes only the preview's area.
//
// One frame at a time: a frame asked for while another is drawn waits, and a newer one replaces
// it, so frames never queue up behind one another. Made, asked and destroyed on the main
// thread; frames may be asked for before the context is made.
class PreviewFrameRenderer : public QObject {
    Q_OBJECT
public:
    struct Frame {
        NodeTree tree;  // a copy that nothing changes any more (NodeTreeSnapshots)
        std::shared_ptr<const VideoFrame> screen;
        quint64 screenId = 0;  // the same non-zero id: the same pixels, not uploaded again
        std::shared_ptr<const VideoFrame> camera;
        quint64 cameraId = 0;
        QSize size;  // device pixels
        QVector4D clearColor;  // linear, premultiplied
    };

    // Why the preview cannot draw, for its view to say in the interface's language.
    enum class Failure {
        none,
        noContext,       // no headless OpenGL 3.3 context could be made
        openGlTooOld,    // the context offers an older OpenGL
        programNotBuilt, // a shader program did not compile or link
    };

    explicit PreviewFrameRenderer(QObject* parent = nullptr);
    ~PreviewFrameRenderer() override;

    // The context and programs are made (ready) or could not be: failureReason() says why,
    // failure() in the context's or the compiler's own words.
    bool isReady() const { return m_ready; }
    Failure failureReason() const { return m_failureReason; }
    const QString& failure() const { return m_failure; }
    const QString& deviceName() const { return m_deviceName; }

    // Uploads images (SceneRenderer::imagesOf a snapshot) ahead of the frames that show them, so
    // a large background costs the render thread's time before the first frame, not in it.
    // Their mipmaps are made after the next frame is drawn and handed over (imagesRefined).
    void prepareImages(std::vector<SceneRenderer::PlaneImage> images);

    // Draws the frame, now or after the one being drawn; replaces a frame still waiting.
    // Returns the frame's id, which comes back with its image (ids grow with every frame).
    quint64 render(Frame frame);
    bool isRendering() const { return m_rendering; }

signals:
    // Once, when the context is made or has failed.
    void readyChanged();
    // The frame of `id`, top row first, in the export's sRGB bytes (Format_RGB32); a null image
    // when it could not be drawn.
    void frameRendered(quint64 id, const QImage& image);
    // The prepared images have their mipmaps now: a frame drawn again shows them at their best.
    void imagesRefined();

private:
    struct Gl;
    void start(Frame frame, quint64 id);

    bool m_ready = false;
    Failure m_failureReason = Failure::none;
    QString m_failure;
    QString m_deviceName;
    bool m_rendering = false;
    quint64 m_lastId = 0;
    std::optional<std::pair<Frame, quint64>> m_waiting;
    std::unique_ptr<Gl> m_gl;  // used on the queue only
    std::unique_ptr<SerialQueue> m_queue;  // last: stops before the GL state goes
};

} // namespace qv

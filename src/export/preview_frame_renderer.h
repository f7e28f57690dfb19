#pragma once

#include "base/expected.h"
#include "render/frame_input.h"
#include "render/scene_renderer.h"
#include "scene/scene_node.h"

#include <QImage>
#include <QSize>
#include <QVector4D>

#include <memory>

namespace qv {

class EglContext;
class GlFramebuffer;

// Draws the editor preview's frames with the export's scene renderer, in a headless context of
// its own, and reads each one back into an image the preview widget paints. The window itself
// stays a plain raster window: a new frame repaints and flushes only the preview's area, and no
// toolkit GL context shares a thread with the export's contexts.
//
// One thread at a time: create() may run on a worker (it compiles the programs and uploads the
// images), render() and
// the destructor then on the widget's thread. Every call makes the context current and releases
// it before returning.
class PreviewFrameRenderer {
public:
    // `images` (SceneRenderer::imagesOf the tree, taken on the scene's thread) are uploaded here.
    static Expected<std::unique_ptr<PreviewFrameRenderer>> create(const std::vector<SceneRenderer::PlaneImage>& images);
    ~PreviewFrameRenderer();
    PreviewFrameRenderer(const PreviewFrameRenderer&) = delete;
    PreviewFrameRenderer& operator=(const PreviewFrameRenderer&) = delete;

    // The tree drawn at `size` device pixels, top row first, in the export's sRGB bytes
    // (Format_RGB32); a null image when the context cannot be used or the size is empty.
    QImage render(const NodeTree& tree, const FrameInputs& frames, QSize size, const QVector4D& clearColor);

    const QString& deviceName() const;

private:
    PreviewFrameRenderer() = default;
    bool makeCurrent();

    std::unique_ptr<EglContext> m_context;
    std::unique_ptr<SceneRenderer> m_renderer;
    std::unique_ptr<GlFramebuffer> m_target;
    QImage m_image;
};

} // namespace qv

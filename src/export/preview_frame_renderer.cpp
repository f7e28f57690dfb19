#include "export/preview_frame_renderer.h"

#include "base/logging.h"
#include "platform/gl/egl_context.h"
#include "platform/gl/gl_framebuffer.h"
#include "render/scene_renderer.h"

namespace qv {

namespace {

// Releases the context when a call ends, so the thread is left as it was found.
class ReleaseOnExit {
public:
    explicit ReleaseOnExit(EglContext& context) : m_context(context) {}
    ~ReleaseOnExit() { m_context.doneCurrent(); }
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

private:
    EglContext& m_context;
};

} // namespace

Expected<std::unique_ptr<PreviewFrameRenderer>> PreviewFrameRenderer::create(const std::vector<SceneRenderer::PlaneImage>& images) {
    auto context = EglContext::create();
    if (!context)
        return context.error();
    std::unique_ptr<PreviewFrameRenderer> result(new PreviewFrameRenderer);
    result->m_context = std::move(*context);
    ReleaseOnExit release(*result->m_context);
    auto renderer = SceneRenderer::create();
    if (!renderer)
        return renderer.error();
    result->m_renderer = std::move(*renderer);
    result->m_renderer->prepareImages(images);
    return result;
}

PreviewFrameRenderer::~PreviewFrameRenderer() {
    if (!m_context)
        return;
    ReleaseOnExit release(*m_context);
    if (!makeCurrent()) {
        // Deleting GL names now would delete those of whatever context is current here; the
        // context's own objects go with it.
        (void)m_target.release();
        (void)m_renderer.release();
        return;
    }
    m_target.reset();
    m_renderer.reset();
}

bool PreviewFrameRenderer::makeCurrent() {
    if (m_context->makeCurrent())
        return true;
    QV_LOG_ERROR("The preview cannot make its OpenGL context current on this thread");
    return false;
}

const QString& PreviewFrameRenderer::deviceName() const {
    return m_context->rendererName();
}

QImage PreviewFrameRenderer::render(const NodeTree& tree, const FrameInputs& frames, QSize size,
                                    const QVector4D& clearColor) {
    if (size.isEmpty())
        return {};
    ReleaseOnExit release(*m_context);
    if (!makeCurrent())
        return {};
    if (!m_target || m_target->size() != size) {
        m_target.reset();
        auto target = GlFramebuffer::create(size);
        if (!target) {
            QV_LOG_ERROR("The preview cannot make its target: {}", target.error().description());
            return {};
        }
        m_target = std::make_unique<GlFramebuffer>(std::move(*target));
    }
    m_renderer->render(tree, frames, *m_target, clearColor);
    // The last frame's image is painted and dropped by now: its memory is read into again.
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_RGB32);
    m_target->readInto(m_image);
    return m_image;
}

} // namespace qv

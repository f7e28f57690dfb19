#include "ui/editor/preview_widget.h"

#include "base/logging.h"
#include "editing/timeline_view_model.h"
#include "export/preview_frame_loader.h"
#include "render/scene_renderer.h"
#include "scene/scene3d.h"

#include <QPainter>

namespace qv {

namespace {

FrameImage frameImage(const PreviewFrameLoader* loader) {
    if (!loader || !loader->frame())
        return std::monostate{};
    const VideoFrame& frame = *loader->frame();
    PixelView view;
    view.data = frame.pixels.data();
    view.stride = frame.stride;
    view.size = QSize(frame.width, frame.height);
    view.frameId = loader->frameId();
    view.order = frame.format == VideoPixelFormat::rgba ? PixelView::Order::rgba : PixelView::Order::bgra;
    return view;
}

// The dark grey around the card before the background is drawn (sRGB 0.1, stored linear).
const QVector4D clearColor(0.01f, 0.01f, 0.01f, 1.0f);

} // namespace

QSurfaceFormat PreviewWidget::surfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    return format;
}

PreviewWidget::PreviewWidget(TimelineViewModel& model, std::shared_ptr<Scene3D> scene, QWidget* parent)
    : QOpenGLWidget(parent), m_model(model), m_scene(std::move(scene)) {
    setFormat(surfaceFormat());
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 36);
    if (m_scene) {
        const auto& paths = m_scene->videoConfig()->filePaths;
        m_screen = new PreviewFrameLoader(paths.videoPath(), this);
        connect(m_screen, &PreviewFrameLoader::frameReady, this, qOverload<>(&QWidget::update));
        if (m_scene->cameraVideoPlaneNode()) {
            m_camera = new PreviewFrameLoader(paths.cameraVideoPath(), this);
            connect(m_camera, &PreviewFrameLoader::frameReady, this, qOverload<>(&QWidget::update));
        }
        connect(m_scene.get(), &Scene3D::redrawRequested, this, qOverload<>(&QWidget::update));
    }
    connect(&m_model, &TimelineViewModel::currentTimeChanged, this, &PreviewWidget::followPlayhead);
    // A segment edit changes which recording time the playhead shows.
    connect(&m_model, &TimelineViewModel::changed, this, &PreviewWidget::followPlayhead);
    followPlayhead();
}

PreviewWidget::~PreviewWidget() {
    // The renderer's GL objects belong to the widget's context.
    if (m_renderer || m_target) {
        makeCurrent();
        m_target.reset();
        m_renderer.reset();
        doneCurrent();
    }
}

double PreviewWidget::sourceTime() const {
    return m_scene ? m_scene->sourceTime(m_currentTime) : m_currentTime;
}

bool PreviewWidget::isShowingCurrentFrames() const {
    return (!m_screen || m_screen->isCurrent()) && (!m_camera || m_camera->isCurrent());
}

void PreviewWidget::followPlayhead() {
    const double time = m_model.currentTime();
    const double source = m_scene ? m_scene->sourceTime(time) : time;
    const bool moved = time != m_currentTime;
    m_currentTime = time;
    if (m_screen && m_screen->requestedTime() != source)
        m_screen->request(source);
    if (m_camera && m_camera->requestedTime() != source)
        m_camera->request(source);
    if (moved)
        update();
}

void PreviewWidget::initializeGL() {
    auto renderer = SceneRenderer::create();
    if (!renderer) {
        m_failure = renderer.error().description();
        QV_LOG_ERROR("The preview cannot draw: {}", m_failure);
        return;
    }
    m_renderer = std::move(*renderer);
}

void PreviewWidget::paintGL() {
    ++m_paintCount;
    if (!m_renderer || !m_scene) {
        drawFailure();
        return;
    }
    const QSize size = QSize(width(), height()) * devicePixelRatioF();
    if (!m_target || m_target->size() != size) {
        auto target = GlFramebuffer::create(size);
        if (!target) {
            QV_LOG_ERROR("The preview cannot make its target: {}", target.error().description());
            return;
        }
        m_target = std::move(*target);
    }
    m_scene->update(m_currentTime);
    m_renderer->render(m_scene->nodeTree(), FrameInputs{frameImage(m_screen), frameImage(m_camera)}, *m_target,
                       clearColor);
    m_renderer->present(*m_target, defaultFramebufferObject(), QRect(QPoint(), size));
    if (isShowingCurrentFrames())
        emit currentFramesDrawn(m_currentTime);
}

void PreviewWidget::drawFailure() {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(26, 26, 26));
    if (!m_failure.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, m_failure);
    }
}

} // namespace qv

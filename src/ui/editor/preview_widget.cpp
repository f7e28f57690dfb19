#include "ui/editor/preview_widget.h"

#include "base/logging.h"
#include "editing/timeline_view_model.h"
#include "export/preview_frame_loader.h"
#include "export/preview_frame_renderer.h"
#include "project/localized_text.h"
#include "render/scene_renderer.h"
#include "scene/scene3d.h"

#include <QEvent>
#include <QPainter>

#include <cstdio>

namespace qv {

namespace {

const QColor placeholderColor(26, 26, 26);

} // namespace

QString previewFailureText(PreviewFrameRenderer::Failure reason, const QString& detail) {
    const char* key = nullptr;
    switch (reason) {
    case PreviewFrameRenderer::Failure::none: return {};
    case PreviewFrameRenderer::Failure::noContext: key = "preview_failure_no_context"; break;
    case PreviewFrameRenderer::Failure::openGlTooOld: key = "preview_failure_old_opengl"; break;
    case PreviewFrameRenderer::Failure::programNotBuilt: key = "preview_failure_program"; break;
    }
    const QString sentence = localizedText(key);
    return detail.isEmpty() ? sentence : sentence + QLatin1Char('\n') + localizedFormat("failure_system_words", {detail});
}

PreviewWidget::PreviewWidget(TimelineViewModel& model, std::shared_ptr<Scene3D> scene, PreviewFrameRenderer& renderer,
                             PreviewFrameSources sources, QWidget* parent)
    : QWidget(parent), m_model(model), m_scene(std::move(scene)), m_renderer(renderer) {
    std::puts("init MetalViewCoordinator");
    std::fflush(stdout);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 36);
    if (m_scene) {
        connect(&m_renderer, &PreviewFrameRenderer::readyChanged, this, &PreviewWidget::rendererReadyChanged);
        connect(&m_renderer, &PreviewFrameRenderer::frameRendered, this, &PreviewWidget::showFrame);
        // The first frame is drawn before the background's mipmaps are made.
        connect(&m_renderer, &PreviewFrameRenderer::imagesRefined, this, &PreviewWidget::requestFrame);
        const auto& paths = m_scene->videoConfig()->filePaths;
        // The frames the export would show at the frame rate chosen for it.
        const double exportFrameRate = PreviewFrameLoader::storedExportFrameRate();
        const auto loaderOf = [&](std::unique_ptr<PreviewFrameLoader>& given, const QString& path) {
            PreviewFrameLoader* loader =
                given && given->path() == path ? given.release() : new PreviewFrameLoader(path, exportFrameRate);
            loader->setParent(this);
            return loader;
        };
        m_screen = loaderOf(sources.screen, paths.videoPath());
        connect(m_screen, &PreviewFrameLoader::frameReady, this, [this] { frameArrived(*m_screen); });
        if (m_scene->cameraVideoPlaneNode()) {
            m_camera = loaderOf(sources.camera, paths.cameraVideoPath());
            connect(m_camera, &PreviewFrameLoader::frameReady, this, [this] { frameArrived(*m_camera); });
        }
        connect(m_scene.get(), &Scene3D::redrawRequested, this, &PreviewWidget::requestFrame);
    }
    connect(&m_model, &TimelineViewModel::currentTimeChanged, this, &PreviewWidget::followPlayhead);
    // A segment edit changes which recording time the playhead shows.
    connect(&m_model, &TimelineViewModel::changed, this, &PreviewWidget::followPlayhead);
    followPlayhead();
    if (m_scene) {
        // The background's upload goes ahead of the first frame, on the render thread (its mipmaps
        // come after that frame).
        m_scene->update(m_currentTime);
        m_renderer.prepareImages(SceneRenderer::imagesOf(m_snapshots.take(m_scene->nodeTree())));
        if (m_renderer.failureReason() != PreviewFrameRenderer::Failure::none)
            rendererReadyChanged();
    }
}

PreviewWidget::~PreviewWidget() = default;

bool PreviewWidget::isRendererReady() const {
    return m_scene && m_renderer.isReady();
}

void PreviewWidget::rendererReadyChanged() {
    if (!m_renderer.isReady()) {
        m_failureReason = m_renderer.failureReason();
        m_failureDetail = m_renderer.failure();
        QV_LOG_ERROR("The preview cannot draw: {}", m_failureDetail);
        update();
    }
}

double PreviewWidget::sourceTime() const {
    return m_scene ? m_scene->sourceTime(m_currentTime) : m_currentTime;
}

bool PreviewWidget::loadersAreCurrent() const {
    return (!m_screen || m_screen->isCurrent()) && (!m_camera || m_camera->isCurrent());
}

bool PreviewWidget::isShowingCurrentFrames() const {
    return loadersAreCurrent() && !m_frameRequested && m_painted.id == m_lastFrameId && m_painted.currentFrames &&
           m_painted.time == m_currentTime;
}

void PreviewWidget::followPlayhead() {
    const double time = m_model.currentTime();
    const double source = m_scene ? m_scene->sourceTime(time) : time;
    const bool moved = time != m_currentTime;
    m_currentTime = time;
    bool requested = false;
    for (PreviewFrameLoader* loader : {m_screen, m_camera})
        if (loader && loader->requestedTime() != source) {
            loader->request(source);
            requested = true;
        }
    // With a frame on its way, the one drawing comes with it: drawing the old frame would only
    // delay the new one.
    if (moved && !requested)
        requestFrame();
    // Until the first frames are in, every change asks for a drawing.
    if (lacksFirstFrames()) {
        requestFrame();
        std::puts("setNeedsDisplay");
        std::fflush(stdout);
    }
}

bool PreviewWidget::lacksFirstFrames() const {
    if (!m_scene)
        return false;
    return (m_screen && !m_screen->frame()) || (m_camera && m_scene->showCameraVideo() && !m_camera->frame());
}

void PreviewWidget::frameArrived(const PreviewFrameLoader& loader) {
    // When both loaders work on the newest time, one frame is drawn with both answers, not one
    // with each. A loader that answers an older time is behind: what there is is drawn then.
    if (loader.isCurrent() && !loadersAreCurrent())
        return;
    requestFrame();
}

void PreviewWidget::requestFrame() {
    if (!m_scene || m_failureReason != PreviewFrameRenderer::Failure::none || m_frameRequested)
        return;
    // The first frame waits for the decoded frames of its time: drawn without them, it would
    // only hold up the one with them on the render thread.
    if (m_lastFrameId == 0 && !loadersAreCurrent())
        return;
    // Every request of this turn of the event loop (both loaders' frames, a redraw) makes one frame.
    m_frameRequested = true;
    QMetaObject::invokeMethod(this, &PreviewWidget::renderFrame, Qt::QueuedConnection);
}

void PreviewWidget::renderFrame() {
    m_frameRequested = false;
    const qreal ratio = devicePixelRatioF();
    const QSize size(qRound(width() * ratio), qRound(height() * ratio));
    // Until it is shown, the widget has no size of its own yet: showing it asks for the frame.
    if (size.isEmpty() || !isVisible())
        return;
    // The render thread gets a copy of the tree as the scene places it now: the scene goes on
    // changing its own.
    m_scene->update(m_currentTime);
    PreviewFrameRenderer::Frame frame;
    frame.tree = m_snapshots.take(m_scene->nodeTree());
    if (m_screen) {
        frame.screen = m_screen->frame();
        frame.screenId = m_screen->frameId();
    }
    if (m_camera) {
        frame.camera = m_camera->frame();
        frame.cameraId = m_camera->frameId();
    }
    frame.size = size;
    frame.clearColor = sceneClearColor;
    const bool currentFrames = loadersAreCurrent();
    m_lastFrameId = m_renderer.render(std::move(frame));
    m_inFlight.push_back({m_lastFrameId, m_currentTime, currentFrames});
}

void PreviewWidget::showFrame(quint64 id, const QImage& image) {
    // Frames that were replaced before they were drawn never come.
    while (!m_inFlight.empty() && m_inFlight.front().id < id)
        m_inFlight.pop_front();
    if (m_inFlight.empty() || m_inFlight.front().id != id)
        return;
    const Drawn drawn = m_inFlight.front();
    m_inFlight.pop_front();
    if (image.isNull())
        return;
    m_image = image;
    m_image.setDevicePixelRatio(devicePixelRatioF());
    m_imageDrawn = drawn;
    update();
}

void PreviewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    requestFrame();
}

void PreviewWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    requestFrame();
}

void PreviewWidget::paintEvent(QPaintEvent*) {
    ++m_paintCount;
    QPainter painter(this);
    if (m_image.isNull() || !m_scene) {
        drawPlaceholder(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (m_image.size() == QSize(qRound(width() * ratio), qRound(height() * ratio)))
        painter.drawImage(QPoint(), m_image);
    else
        painter.drawImage(rect(), m_image);  // until the frame of the new size comes
    m_painted = m_imageDrawn;
    if (m_painted.currentFrames) {
        // The window flushes this paint to the screen before it handles the next event.
        QMetaObject::invokeMethod(
            this, [this, time = m_painted.time] { emit currentFramesDrawn(time); }, Qt::QueuedConnection);
    }
}

void PreviewWidget::drawPlaceholder(QPainter& painter) {
    painter.fillRect(rect(), placeholderColor);
    if (m_failureReason != PreviewFrameRenderer::Failure::none) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, failure());
    }
}

void PreviewWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_failureReason != PreviewFrameRenderer::Failure::none)
        update();
    QWidget::changeEvent(event);
}

} // namespace qv

#include "ui/editor/preview_widget.h"

#include "base/logging.h"
#include "editing/timeline_view_model.h"
#include "export/export_options.h"
#include "export/preview_frame_loader.h"
#include "export/preview_frame_renderer.h"
#include "scene/scene3d.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent>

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
const QColor placeholderColor(26, 26, 26);

} // namespace

PreviewWidget::PreviewWidget(TimelineViewModel& model, std::shared_ptr<Scene3D> scene, QWidget* parent)
    : QWidget(parent), m_model(model), m_scene(std::move(scene)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 36);
    if (m_scene) {
        const auto& paths = m_scene->videoConfig()->filePaths;
        // The frames the export would show at the frame rate chosen for it.
        const double exportFrameRate = double(int(ExportOptions::stored().frameRate));
        m_screen = new PreviewFrameLoader(paths.videoPath(), exportFrameRate, this);
        connect(m_screen, &PreviewFrameLoader::frameReady, this, qOverload<>(&QWidget::update));
        if (m_scene->cameraVideoPlaneNode()) {
            m_camera = new PreviewFrameLoader(paths.cameraVideoPath(), exportFrameRate, this);
            connect(m_camera, &PreviewFrameLoader::frameReady, this, qOverload<>(&QWidget::update));
        }
        connect(m_scene.get(), &Scene3D::redrawRequested, this, qOverload<>(&QWidget::update));
    }
    connect(&m_model, &TimelineViewModel::currentTimeChanged, this, &PreviewWidget::followPlayhead);
    // A segment edit changes which recording time the playhead shows.
    connect(&m_model, &TimelineViewModel::changed, this, &PreviewWidget::followPlayhead);
    followPlayhead();
    startRenderer();
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::startRenderer() {
    if (!m_scene)
        return;
    auto* watcher = new QFutureWatcher<Expected<std::unique_ptr<PreviewFrameRenderer>>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        auto renderer = watcher->future().takeResult();
        watcher->deleteLater();
        if (renderer) {
            m_renderer = std::move(*renderer);
        } else {
            m_failure = renderer.error().description();
            QV_LOG_ERROR("The preview cannot draw: {}", m_failure);
        }
        update();
    });
    // The background's upload and mipmaps go with the set-up, off the window's thread.
    m_scene->update(m_currentTime);
    watcher->setFuture(QtConcurrent::run(
        [images = SceneRenderer::imagesOf(m_scene->nodeTree())] { return PreviewFrameRenderer::create(images); }));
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
    bool requested = false;
    for (PreviewFrameLoader* loader : {m_screen, m_camera})
        if (loader && loader->requestedTime() != source) {
            loader->request(source);
            requested = true;
        }
    // With a frame on its way, the one paint comes with it: a paint of the old frame would
    // only delay the new one.
    if (moved && !requested)
        update();
}

void PreviewWidget::paintEvent(QPaintEvent*) {
    ++m_paintCount;
    QPainter painter(this);
    if (!m_renderer || !m_scene) {
        drawPlaceholder(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    m_scene->update(m_currentTime);
    QImage frame = m_renderer->render(m_scene->nodeTree(), FrameInputs{frameImage(m_screen), frameImage(m_camera)},
                                      QSize(qRound(width() * ratio), qRound(height() * ratio)), clearColor);
    if (frame.isNull()) {
        drawPlaceholder(painter);
        return;
    }
    frame.setDevicePixelRatio(ratio);
    painter.drawImage(QPoint(), frame);
    if (isShowingCurrentFrames()) {
        // The window flushes this paint to the screen before it handles the next event.
        QMetaObject::invokeMethod(
            this, [this, time = m_currentTime] { emit currentFramesDrawn(time); }, Qt::QueuedConnection);
    }
}

void PreviewWidget::drawPlaceholder(QPainter& painter) {
    painter.fillRect(rect(), placeholderColor);
    if (!m_failure.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, m_failure);
    }
}

} // namespace qv

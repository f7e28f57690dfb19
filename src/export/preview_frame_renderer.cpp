#include "export/preview_frame_renderer.h"

#include "base/logging.h"
#include "base/serial_queue.h"
#include "platform/gl/egl_context.h"
#include "platform/gl/gl_framebuffer.h"

namespace qv {

namespace {

FrameImage pixelsOf(const std::shared_ptr<const VideoFrame>& frame, quint64 frameId) {
    if (!frame)
        return std::monostate{};
    PixelView view;
    view.data = frame->pixels.data();
    view.stride = frame->stride;
    view.size = QSize(frame->width, frame->height);
    view.frameId = frameId;
    view.order = frame->format == VideoPixelFormat::rgba ? PixelView::Order::rgba : PixelView::Order::bgra;
    return view;
}

} // namespace

// The render thread's state: the context stays current on that thread for its whole life.
struct PreviewFrameRenderer::Gl {
    std::unique_ptr<EglContext> context;
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<GlFramebuffer> target;

    ~Gl() {
        // The GL names go with the context; deleting them first needs it current, as it is here.
        target.reset();
        renderer.reset();
    }

    QImage draw(const Frame& frame) {
        if (frame.size.isEmpty())
            return {};
        if (!target || target->size() != frame.size) {
            target.reset();
            auto made = GlFramebuffer::create(frame.size);
            if (!made) {
                QV_LOG_ERROR("The preview cannot make its target: {}", made.error().description());
                return {};
            }
            target = std::make_unique<GlFramebuffer>(std::move(*made));
        }
        const FrameInputs inputs{pixelsOf(frame.screen, frame.screenId), pixelsOf(frame.camera, frame.cameraId)};
        noteMissingScreenPicture(inputs, "metalView");
        renderer->render(frame.tree, inputs, *target, frame.clearColor);
        // A new image each frame: the window's thread may still paint the previous one.
        QImage image(frame.size, QImage::Format_RGB32);
        target->readInto(image);
        return image;
    }
};

PreviewFrameRenderer::PreviewFrameRenderer(QObject* parent)
    : QObject(parent), m_queue(std::make_unique<SerialQueue>("quorvex.preview.render")) {
    m_queue->async([this] {
        auto gl = std::make_unique<Gl>();
        Failure reason = Failure::none;
        QString failure;
        if (auto context = EglContext::create(); !context) {
            reason = Failure::noContext;
            failure = context.error().description();
        } else {
            gl->context = std::move(*context);
            if (auto renderer = SceneRenderer::create(); renderer) {
                gl->renderer = std::move(*renderer);
            } else {
                const Error& error = renderer.error();
                reason = error.domain == SceneRenderer::errorDomain &&
                                 error.code == int(SceneRenderer::ErrorCode::openGlTooOld)
                             ? Failure::openGlTooOld
                             : Failure::programNotBuilt;
                failure = error.description();
            }
        }
        const QString deviceName = gl->context ? gl->context->rendererName() : QString();
        if (reason == Failure::none)
            m_gl = std::move(gl);
        QMetaObject::invokeMethod(
            this,
            [this, reason, failure, deviceName] {
                m_failureReason = reason;
                m_failure = failure;
                m_deviceName = deviceName;
                m_ready = reason == Failure::none;
                emit readyChanged();
            },
            Qt::QueuedConnection);
    });
}

PreviewFrameRenderer::~PreviewFrameRenderer() {
    m_queue->async([this] { m_gl.reset(); });
    m_queue.reset();
}

void PreviewFrameRenderer::prepareImages(std::vector<SceneRenderer::PlaneImage> images) {
    m_queue->async([this, images = std::move(images)] {
        if (m_gl)
            m_gl->renderer->prepareImages(images, SceneRenderer::Mipmaps::later);
    });
}

quint64 PreviewFrameRenderer::render(Frame frame) {
    const quint64 id = ++m_lastId;
    if (m_rendering)
        m_waiting.emplace(std::move(frame), id);
    else
        start(std::move(frame), id);
    return id;
}

void PreviewFrameRenderer::start(Frame frame, quint64 id) {
    m_rendering = true;
    m_queue->async([this, frame = std::move(frame), id] {
        QImage image = m_gl ? m_gl->draw(frame) : QImage();
        QMetaObject::invokeMethod(
            this,
            [this, id, image = std::move(image)] {
                m_rendering = false;
                if (m_waiting) {
                    auto [next, nextId] = std::move(*m_waiting);
                    m_waiting.reset();
                    start(std::move(next), nextId);
                }
                emit frameRendered(id, image);
            },
            Qt::QueuedConnection);
        if (m_gl && m_gl->renderer->completeMipmaps())
            QMetaObject::invokeMethod(this, &PreviewFrameRenderer::imagesRefined, Qt::QueuedConnection);
    });
}

} // namespace qv

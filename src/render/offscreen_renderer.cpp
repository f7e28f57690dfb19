#include "render/offscreen_renderer.h"

#include "base/logging.h"
#include "platform/gl/egl_context.h"
#include "platform/gl/gl_framebuffer.h"
#include "platform/gl/gl_readback_queue.h"
#include "render/scene_renderer.h"
#include "render/yuv_converter.h"

#include <QHash>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {
namespace {

// Image hashes kept: the background, the cursor's shapes, a watermark.
constexpr size_t maximumKnownImages = 64;
// Renders after which an image not drawn is let go of: a background waits under the kept
// picture of the still planes while the zoom rests, and is uploaded again (a few milliseconds)
// when it moves.
constexpr int idleImageRenders = 8;

} // namespace

// Makes the renderer's context current on this thread for the length of one call.
class OffscreenRenderer::CurrentScope {
public:
    explicit CurrentScope(EglContext& context) : m_context(context), m_ok(context.makeCurrent()) {
        if (!m_ok)
            QV_LOG_ERROR("Cannot make the offscreen OpenGL context current on this thread");
    }
    ~CurrentScope() { m_context.doneCurrent(); }
    explicit operator bool() const { return m_ok; }

private:
    EglContext& m_context;
    bool m_ok;
};

Expected<std::unique_ptr<OffscreenRenderer>> OffscreenRenderer::create(QSizeF frameSize, int framesInFlight,
                                                                       ReadbackFormat format) {
    if (!std::isfinite(frameSize.width()) || !std::isfinite(frameSize.height()) || frameSize.width() < 1 ||
        frameSize.height() < 1 || frameSize.width() > 65536 || frameSize.height() > 65536)
        return Error{"OffscreenRenderer", 1,
                     QStringLiteral("Cannot render frames of %1 × %2 pixels").arg(frameSize.width()).arg(frameSize.height())};
    const QSize size(int(frameSize.width()), int(frameSize.height()));

    Expected<std::unique_ptr<EglContext>> context = EglContext::create();
    if (!context)
        return context.error();
    std::unique_ptr<OffscreenRenderer> result(new OffscreenRenderer);
    result->m_context = std::move(*context);
    CurrentScope current(*result->m_context);

    Expected<std::unique_ptr<SceneRenderer>> renderer = SceneRenderer::create();
    if (!renderer)
        return renderer.error();
    result->m_renderer = std::move(*renderer);
    result->m_renderer->setImageIdleLimit(idleImageRenders);
    // Where a software rasteriser draws, frames wait in their targets until taken, and one
    // target more lets the next frame be drawn meanwhile (a GPU keeps its own order of copies
    // and draws). The others are made when first drawn into: a software rasteriser fills a new
    // target page by page, which need not delay the first frame.
    const bool software = result->isSoftwareRasterizer();
    if (format == ReadbackFormat::yuv420OnHardware)
        format = software ? ReadbackFormat::bgra : ReadbackFormat::yuv420;
    const bool readsTargets = software && format == ReadbackFormat::bgra;
    result->m_framesInFlight = std::max(framesInFlight, 1);
    Expected<GlFramebuffer> first = GlFramebuffer::create(size);
    if (!first)
        return first.error();
    result->m_targets.push_back(std::make_unique<GlFramebuffer>(std::move(*first)));
    result->m_targets.resize(readsTargets ? size_t(result->m_framesInFlight) + 1 : software ? 2 : 1);
    result->m_pictures.resize(result->m_targets.size());
    result->m_targetDrawings.resize(result->m_targets.size());
    if (readsTargets)
        return result;
    if (format == ReadbackFormat::yuv420) {
        Expected<std::unique_ptr<YuvConverter>> yuv = YuvConverter::create(size);
        if (!yuv)
            return yuv.error();
        result->m_yuv = std::move(*yuv);
        result->m_readback = std::make_unique<GlReadbackQueue>(result->m_yuv->planeLayout(), framesInFlight);
    } else {
        result->m_readback = std::make_unique<GlReadbackQueue>(size, framesInFlight);
    }
    result->m_bufferPictures.resize(size_t(result->m_readback->depth()));
    return result;
}

OffscreenRenderer::~OffscreenRenderer() {
    if (!m_context)
        return;
    CurrentScope current(*m_context);
    m_unread.clear();
    m_readback.reset();
    m_yuv.reset();
    m_targets.clear();
    m_renderer.reset();
}

QSize OffscreenRenderer::frameSize() const {
    return m_targets.front()->size();
}

OffscreenRenderer::ReadbackFormat OffscreenRenderer::readbackFormat() const {
    return m_yuv ? ReadbackFormat::yuv420 : ReadbackFormat::bgra;
}

bool OffscreenRenderer::isSoftwareRasterizer() const {
    // Mesa's software drivers: llvmpipe, softpipe and the "Software Rasterizer".
    const QString& name = deviceName();
    return name.startsWith(QLatin1String("llvmpipe")) || name.startsWith(QLatin1String("softpipe")) ||
           name.contains(QLatin1String("Software Rasterizer"), Qt::CaseInsensitive);
}

const QString& OffscreenRenderer::deviceName() const {
    return m_context->rendererName();
}

Status OffscreenRenderer::renderFrame(const NodeTree& tree, const FrameInputs& frames, const QVector4D& clearColor) {
    if (isFull())
        return Error{"OffscreenRenderer", 1, QStringLiteral("Every read-back buffer is pending; take a frame first")};
    if (Status drawn = drawFrame(tree, frames, clearColor); !drawn)
        return drawn;
    return readBack();
}

Status OffscreenRenderer::drawFrame(const NodeTree& tree, const FrameInputs& frames, const QVector4D& clearColor) {
    if (m_drawn)
        return Error{"OffscreenRenderer", 1, QStringLiteral("The frame drawn last is not read back yet")};
    CurrentScope current(*m_context);
    if (!current)
        return Error{"OffscreenRenderer", 1, QStringLiteral("The OpenGL context cannot be used on this thread")};
    const size_t index = m_nextTarget;
    if (!m_targets[index]) {
        Expected<GlFramebuffer> made = GlFramebuffer::create(frameSize());
        if (!made)
            return made.error();
        m_targets[index] = std::make_unique<GlFramebuffer>(std::move(*made));
    }
    m_nextTarget = (m_nextTarget + 1) % m_targets.size();
    const quint64 drawing = ++m_targetDrawings[index];
    const std::optional<QRegion> changed = m_renderer->render(tree, frames, *m_targets[index], clearColor, &m_pictures[index]);
    glFlush();
    m_drawn = Drawn{index, drawing, changed};
    return {};
}

Status OffscreenRenderer::readBack() {
    if (!m_drawn)
        return Error{"OffscreenRenderer", 1, QStringLiteral("No frame is drawn to be read back")};
    if (isFull())
        return Error{"OffscreenRenderer", 1, QStringLiteral("Every read-back buffer is pending; take a frame first")};
    CurrentScope current(*m_context);
    if (!current)
        return Error{"OffscreenRenderer", 1, QStringLiteral("The OpenGL context cannot be used on this thread")};
    const Drawn drawn = *std::exchange(m_drawn, std::nullopt);
    if (readsTargets()) {
        m_unread.push_back({drawn.target, GlFence::afterIssuedCommands()});
        return {};
    }
    const GlFramebuffer& target = *m_targets[drawn.target];
    if (m_yuv) {
        m_yuv->convert(target.colorTexture());
        m_readback->enqueue(m_yuv->planeSources());
        return {};
    }
    BufferPicture& held = m_bufferPictures[size_t(m_readback->nextBuffer())];
    std::optional<std::pair<int, int>> rows;
    if (drawn.changed && held.target == drawn.target && held.drawing + 1 == drawn.drawing) {
        const QRect bounds = drawn.changed->boundingRect();
        rows = std::pair(bounds.top(), bounds.top() + bounds.height());
    }
    m_readback->enqueue(target.id(), rows);
    held = {drawn.target, drawn.drawing};
    return {};
}

int OffscreenRenderer::pendingFrames() const {
    return readsTargets() ? int(m_unread.size()) : m_readback->pending();
}

int OffscreenRenderer::framesInFlight() const {
    return readsTargets() ? m_framesInFlight : m_readback->depth();
}

std::optional<OffscreenRenderer::PictureKey> OffscreenRenderer::pictureKey(const NodeTree& tree, const FrameInputs& frames,
                                                                          const QVector4D& clearColor) const {
    // Hashed once per image: a background is megabytes, the key is asked for every frame.
    const auto identity = [this](const QImage& image) {
        const auto known = m_imageHashes.find(image.cacheKey());
        if (known != m_imageHashes.end())
            return known->second;
        if (m_imageHashes.size() >= maximumKnownImages)
            m_imageHashes.clear();
        const QImage::Format format = image.format();
        size_t hash = qHashMulti(0, image.width(), image.height(), int(format));
        for (int y = 0; y < image.height(); ++y)
            hash = qHashBits(image.constScanLine(y), size_t((qsizetype(image.width()) * image.depth() + 7) / 8), hash);
        return m_imageHashes.emplace(image.cacheKey(), qint64(hash)).first->second;
    };
    return SceneRenderer::pictureKey(tree, frames, frameSize(), clearColor, identity);
}

bool OffscreenRenderer::isFull() const {
    return pendingFrames() == framesInFlight();
}

bool OffscreenRenderer::takeFrame(const FrameConsumer& consume) {
    if (pendingFrames() == 0 || m_yuv)
        return false;
    CurrentScope current(*m_context);
    if (!current)
        return false;
    if (readsTargets()) {
        const Unread oldest = std::move(m_unread.front());
        m_unread.pop_front();
        m_secondsWaited += oldest.drawn.wait();
        const GlFramebuffer& target = *m_targets[oldest.target];
        const qsizetype stride = qsizetype(target.size().width()) * 4;
        const PixelView::RowSource rows = [&](int top, int count) -> PixelView::Rows {
            if (top < 0 || count < 1 || top + count > target.size().height())
                return {};
            m_band.resize(size_t(stride) * size_t(count));
            target.readRows(top, count, m_band.data());
            return {m_band.data(), stride};
        };
        PixelView frame{nullptr, 0, target.size(), 0, PixelView::Order::rgba};
        frame.rows = &rows;
        consume(frame);
        return true;
    }
    return m_readback->takeOldest([&](const uchar* pixels, qsizetype stride, QSize size) {
        consume(PixelView{pixels, stride, size, 0});
    });
}

bool OffscreenRenderer::takeYuvFrame(const YuvFrameConsumer& consume) {
    if (m_readback->pending() == 0 || !m_yuv)
        return false;
    CurrentScope current(*m_context);
    if (!current)
        return false;
    return m_readback->takeOldest([&](std::span<const GlReadbackQueue::MappedPlane> planes) {
        YuvFrameView frame;
        frame.size = m_yuv->size();
        for (size_t i = 0; i < 3; ++i) {
            frame.planes[i] = planes[i].data;
            frame.strides[i] = planes[i].stride;
        }
        consume(frame);
    });
}

double OffscreenRenderer::secondsWaitingForReadback() const {
    return readsTargets() ? m_secondsWaited : m_readback->secondsWaited();
}

std::optional<size_t> OffscreenRenderer::freeTarget() const {
    for (size_t index = 0; index < m_targets.size(); ++index) {
        const bool busy = (m_drawn && m_drawn->target == index) ||
                          std::any_of(m_unread.begin(), m_unread.end(), [&](const Unread& unread) { return unread.target == index; });
        if (m_targets[index] && !busy)
            return index;
    }
    return std::nullopt;
}

QImage OffscreenRenderer::renderImage(const NodeTree& tree, const FrameInputs& frames, const QVector4D& clearColor) {
    CurrentScope current(*m_context);
    if (!current)
        return {};
    // A frame waiting in its target is not drawn over; a GPU has read it back already.
    const std::optional<size_t> index = readsTargets() ? freeTarget() : std::optional<size_t>(0);
    if (!index)
        return {};
    const GlFramebuffer& target = *m_targets[*index];
    ++m_targetDrawings[*index];
    m_renderer->render(tree, frames, target, clearColor, &m_pictures[*index]);
    QImage image(target.size(), QImage::Format_ARGB32);
    target.readInto(image);
    return image;
}

} // namespace qv

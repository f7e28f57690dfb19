#include "render/scene_renderer.h"

#include "base/logging.h"
#include "platform/gl/gl_framebuffer.h"
#include "render/draw_regions.h"
#include "render/frame_changes.h"
#include "render/render_programs.h"

#include <epoxy/gl.h>

#include <cmath>

namespace qv {

namespace {

// The camera sees scene depths from its own z − near to z − far.
constexpr float nearPlane = 1.0f;
constexpr float farPlane = 100.0f;

float linearFromSrgb(float encoded) {
    return encoded <= 0.04045f ? encoded / 12.92f : std::pow((encoded + 0.055f) / 1.055f, 2.4f);
}

QVector4D linearColor(const QColor& color) {
    return {linearFromSrgb(color.redF()), linearFromSrgb(color.greenF()), linearFromSrgb(color.blueF()),
            float(color.alphaF())};
}

// Looking along −z from the camera's z, y up, with the frame's top row stored first (row 0):
// the projection turns y over, which also turns the winding of front faces.
QMatrix4x4 viewProjection(const OrthographicCamera& camera, QSize target) {
    const float halfHeight = camera.orthographicScale;
    const float halfWidth = halfHeight * float(target.width()) / float(target.height());
    QMatrix4x4 matrix;
    matrix.ortho(-halfWidth, halfWidth, halfHeight, -halfHeight, nearPlane, farPlane);
    matrix.translate(0, 0, -camera.z);
    return matrix;
}

// Rows that upload as they are: four bytes a pixel, at least one row's worth each.
bool hasUsableStride(const PixelView& pixels) {
    return pixels.stride >= qsizetype(pixels.size.width()) * 4 && pixels.stride % 4 == 0;
}

bool isUsable(const FrameImage& frame) {
    if (const auto* view = std::get_if<TextureView>(&frame))
        return view->textureId != 0;
    const auto* pixels = std::get_if<PixelView>(&frame);
    return pixels && !pixels->size.isEmpty() && (pixels->rows || (pixels->data && hasUsableStride(*pixels)));
}

// `rect` of a picture, in one piece or band by band; false when a band cannot be made.
bool uploadRect(GlTexture& texture, const PixelView& pixels, const QRect& rect) {
    return forEachBand(pixels, rect.top(), rect.bottom() + 1, [&](const uchar* data, qsizetype stride, int top, int count) {
        if (stride % 4 != 0)
            return false;
        const QRect part = rect & QRect(0, top, pixels.size.width(), count);
        if (pixels.order == PixelView::Order::rgba)
            texture.uploadRgba(data, stride, part, top);
        else
            texture.uploadBgra(data, stride, part, top);
        return true;
    });
}

// The standard program writes full alpha over the whole shape: an opaque frame, or a colour
// without transparency where no frame comes.
bool hasOpaqueFill(const Material& material, const FrameInputs& frames) {
    if (material.program != ShaderProgram::Standard)
        return false;
    switch (material.source) {
    case TextureSource::None:
        return material.color.alpha() == 255;
    case TextureSource::Image:
        return false;
    case TextureSource::ScreenFrame:
        return isUsable(frames.screen) || material.color.alpha() == 255;
    case TextureSource::CameraFrame:
        return isUsable(frames.camera) || material.color.alpha() == 255;
    }
    return false;
}

// Whether a picture of `image` pixels over the plane comes out smaller than it is along either
// side on a target of `targetSize`.
bool isMinified(QSize image, const QMatrix4x4& modelViewProjection, QVector2D planeSize, QSize targetSize) {
    const auto onTarget = [&](float x, float y) {
        const QVector4D clip = modelViewProjection * QVector4D(x * planeSize.x(), y * planeSize.y(), 0, 1);
        return QVector2D(clip.x() / clip.w() * float(targetSize.width()),
                         clip.y() / clip.w() * float(targetSize.height())) / 2;
    };
    const QVector2D origin = onTarget(-0.5f, -0.5f);
    const float width = (onTarget(0.5f, -0.5f) - origin).length();
    const float height = (onTarget(-0.5f, 0.5f) - origin).length();
    // A hair of slack: a picture drawn at its own size is not minified by rounding.
    constexpr float slack = 1.001f;
    return float(image.width()) > width * slack || float(image.height()) > height * slack;
}

} // namespace

Expected<std::unique_ptr<SceneRenderer>> SceneRenderer::create() {
    if (epoxy_gl_version() < 33)
        return Error{errorDomain, int(ErrorCode::openGlTooOld),
                     QStringLiteral("The scene needs OpenGL 3.3; the current context offers %1.%2")
                         .arg(epoxy_gl_version() / 10).arg(epoxy_gl_version() % 10)};
    const auto notBuilt = [](const Error& error) {
        return Error{errorDomain, int(ErrorCode::programNotBuilt), error.description(), error.systemReason};
    };
    std::vector<GlProgram> planes;
    for (const char* fill : {"FILL_COLOR", "FILL_IMAGE", "FILL_FRAME"}) {
        for (const char* mask : {"MASK_NONE", "MASK_ROUNDED_RECT", "MASK_ELLIPSE"}) {
            Expected<GlProgram> plane = buildRenderProgram(QStringLiteral("plane %1 %2").arg(fill, mask), "plane.vert",
                                                     "plane.frag", QByteArray("#define ") + fill + "\n#define " + mask + "\n");
            if (!plane)
                return notBuilt(plane.error());
            planes.push_back(std::move(*plane));
        }
    }
    Expected<GlProgram> cardShadow = buildRenderProgram("card shadow", "plane.vert", "shadow.frag");
    Expected<GlProgram> cameraShadow =
        buildRenderProgram("camera shadow", "plane.vert", "shadow.frag", "#define CAMERA_SHADOW\n");
    for (const auto* program : {&cardShadow, &cameraShadow})
        if (!*program)
            return notBuilt(program->error());
    return std::unique_ptr<SceneRenderer>(
        new SceneRenderer(std::move(planes), std::move(*cardShadow), std::move(*cameraShadow)));
}

SceneRenderer::SceneRenderer(std::vector<GlProgram> planes, GlProgram cardShadow, GlProgram cameraShadow)
    : m_planes(std::move(planes)), m_cardShadow(std::move(cardShadow)), m_cameraShadow(std::move(cameraShadow)) {
    static const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    glGenBuffers(1, &m_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
    glDeleteBuffers(1, &m_vertexBuffer);
    glDeleteVertexArrays(1, &m_vertexArray);
}

std::optional<QRegion> SceneRenderer::render(const NodeTree& tree, const FrameInputs& frames,
                                             const GlFramebuffer& target, const QVector4D& clearColor,
                                             TargetPicture* shown) {
    ++m_renders;
    // Each plane is drawn only where it can change the picture (see drawRegions()).
    const QMatrix4x4 projection = viewProjection(tree.camera, target.size());
    const std::vector<NodeTree::DrawItem> items = tree.drawList();
    std::vector<PlaneFootprint> footprints;
    footprints.reserve(items.size());
    for (const NodeTree::DrawItem& item : items) {
        const SceneNode& node = *item.node;
        footprints.push_back(planeFootprint(*node.material, projection * item.world,
                                            QSizeF(node.geometry->width, node.geometry->height), item.opacity,
                                            hasOpaqueFill(*node.material, frames)));
    }
    // Where no plane is ever kept out by the depth test, the test is left off (and the depth
    // buffer unused): the same picture for less work per pixel.
    const bool backToFront = planesBackToFront(footprints);
    std::vector<PlaneRegion> regions = drawRegions(footprints, target.size(), backToFront);

    // What the target will show, and where that differs from what it shows now: elsewhere
    // nothing is drawn.
    const QRect whole(QPoint(0, 0), target.size());
    std::optional<LayerCache::Key> picture;
    std::vector<QRect> reaches;
    std::optional<QRegion> changed;
    if (shown) {
        picture = pictureKey(items, projection, frames, target.size(), clearColor,
                             [](const QImage& image) { return qint64(image.cacheKey()); });
        for (const PlaneFootprint& footprint : footprints)
            reaches.push_back(windowReach(footprint, footprint.reach, target.size()));
        if (picture && backToFront && shown->key && shown->generation == m_generation)
            changed = changedRegion(*shown, *picture, reaches, footprints, frames, target.size());
        shown->key = picture;
        shown->reaches = reaches;
        shown->generation = m_generation;
        if (changed && changed->isEmpty())
            return changed;
        if (changed && (*changed & whole) == QRegion(whole))
            changed.reset();
    }
    // The still planes at the back come from the layer cache when they are as in an earlier
    // frame. Only where depth never decides: the cache keeps colours alone.
    size_t still = 0;
    if (backToFront)
        while (still < items.size() &&
               (regions[still].region.isEmpty() || LayerCache::isStill(*items[still].node->material)))
            ++still;
    LayerCache::Key stillLayers{target.size(), clearColor, {}};
    for (size_t i = 0; i < still; ++i)
        stillLayers.layers.push_back(
            LayerCache::layerOf(items[i], footprints[i].modelViewProjection, regions[i].region));
    // Where a later plane covers with full alpha, the kept picture would only be drawn over.
    QRegion shownBelow(whole);
    for (size_t i = still; i < items.size(); ++i)
        shownBelow -= regions[i].solid;
    if (changed) {
        shownBelow &= *changed;
        for (PlaneRegion& region : regions) {
            region.region &= *changed;
            region.solid &= *changed;
        }
    }
    const bool restored = still > 0 && m_layerCache.restore(stillLayers, target, shownBelow);

    if (!backToFront)
        target.attachDepthStencil();
    target.bind();
    glEnable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(clearColor.x(), clearColor.y(), clearColor.z(), clearColor.w());
    glClearDepth(1.0);
    glClearStencil(0);
    const GLbitfield clearColorBit = restored ? 0 : GL_COLOR_BUFFER_BIT;
    if (changed) {
        // Back to front: no depth to clear.
        if (clearColorBit) {
            glEnable(GL_SCISSOR_TEST);
            for (const QRect& rect : *changed & whole) {
                glScissor(rect.x(), rect.y(), rect.width(), rect.height());
                glClear(clearColorBit);
            }
            glDisable(GL_SCISSOR_TEST);
        }
    } else {
        glClear(backToFront ? clearColorBit : clearColorBit | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    if (backToFront)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glFrontFace(GL_CW); // the projection turns y over
    glCullFace(GL_BACK);
    glBindVertexArray(m_vertexArray);

    for (size_t i = restored ? still : 0; i <= items.size(); ++i) {
        // Only a whole picture of the still planes is worth keeping.
        if (i == still && still > 0 && !restored && !changed)
            m_layerCache.drawn(stillLayers, target);
        if (i < items.size() && !regions[i].region.isEmpty())
            drawItem(items[i], footprints[i].modelViewProjection, regions[i], target.size(), frames);
    }

    glBindVertexArray(0);
    glDisable(GL_FRAMEBUFFER_SRGB);
    dropUnusedImages();
    return changed ? std::optional<QRegion>(*changed & whole) : std::nullopt;
}

std::optional<QRegion> SceneRenderer::changedRegion(const TargetPicture& shown, const LayerCache::Key& now,
                                                    const std::vector<QRect>& reaches,
                                                    const std::vector<PlaneFootprint>& footprints,
                                                    const FrameInputs& frames, QSize targetSize) {
    const LayerCache::Key& before = *shown.key;
    if (before.size != now.size || before.clearColor != now.clearColor || before.layers.size() != now.layers.size())
        return std::nullopt;
    QRegion changed;
    for (size_t i = 0; i < now.layers.size(); ++i) {
        const LayerCache::Layer& was = before.layers[i];
        const LayerCache::Layer& is = now.layers[i];
        if (was == is)
            continue;
        // Only the frame's picture changed: redraw where it did, and where sampling between
        // texels carries it (one texel around).
        LayerCache::Layer sameFrame = was;
        sameFrame.imageKey = is.imageKey;
        const bool frame = is.source == TextureSource::ScreenFrame || is.source == TextureSource::CameraFrame;
        const auto* pixels = std::get_if<PixelView>(is.source == TextureSource::ScreenFrame ? &frames.screen : &frames.camera);
        if (frame && sameFrame == is && was.imageKey != 0 && pixels && pixels->changes) {
            const std::optional<QRegion> texels = pixels->changes->changedBetween(quint64(was.imageKey), quint64(is.imageKey));
            if (!texels)
                return std::nullopt;
            const QSizeF texture(pixels->size);
            const QSizeF plane = footprints[i].size;
            for (const QRect& rect : *texels) {
                const QRectF box(QPointF((rect.left() - 1) / texture.width() * plane.width(),
                                         (1 - (rect.bottom() + 2) / texture.height()) * plane.height()),
                                 QPointF((rect.right() + 2) / texture.width() * plane.width(),
                                         (1 - (rect.top() - 1) / texture.height()) * plane.height()));
                changed += windowReach(footprints[i], box, targetSize) & reaches[i];
            }
            continue;
        }
        // Anything else: wherever the plane reached before and reaches now.
        changed += shown.reaches[i];
        changed += reaches[i];
    }
    return changed;
}

std::optional<LayerCache::Key> SceneRenderer::pictureKey(const NodeTree& tree, const FrameInputs& frames,
                                                         QSize targetSize, const QVector4D& clearColor,
                                                         const std::function<qint64(const QImage&)>& imageIdentity) {
    return pictureKey(tree.drawList(), viewProjection(tree.camera, targetSize), frames, targetSize, clearColor,
                      imageIdentity);
}

std::optional<LayerCache::Key> SceneRenderer::pictureKey(const std::vector<NodeTree::DrawItem>& items,
                                                         const QMatrix4x4& projection, const FrameInputs& frames,
                                                         QSize targetSize, const QVector4D& clearColor,
                                                         const std::function<qint64(const QImage&)>& imageIdentity) {
    LayerCache::Key key{targetSize, clearColor, {}};
    for (const NodeTree::DrawItem& item : items) {
        LayerCache::Layer layer = LayerCache::layerOf(item, projection * item.world, {});
        if (layer.source == TextureSource::Image)
            layer.imageKey = imageIdentity(item.node->material->image);
        if (layer.source == TextureSource::ScreenFrame || layer.source == TextureSource::CameraFrame) {
            const FrameImage& frame = layer.source == TextureSource::ScreenFrame ? frames.screen : frames.camera;
            if (std::holds_alternative<TextureView>(frame))
                return std::nullopt;
            if (const auto* pixels = std::get_if<PixelView>(&frame)) {
                if (pixels->frameId == 0)
                    return std::nullopt;
                layer.imageKey = qint64(pixels->frameId);
            }
        }
        key.layers.push_back(std::move(layer));
    }
    return key;
}

void SceneRenderer::drawItem(const NodeTree::DrawItem& item, const QMatrix4x4& modelViewProjection,
                             const PlaneRegion& region, QSize targetSize, const FrameInputs& frames) {
    const SceneNode& node = *item.node;
    const Material& material = *node.material;
    const QVector2D planeSize(float(node.geometry->width), float(node.geometry->height));
    if (material.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glDepthMask(material.writesDepth ? GL_TRUE : GL_FALSE);
    if (material.blend == BlendMode::Multiply)
        glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    if (material.program != ShaderProgram::Standard) {
        const GlProgram& program = material.program == ShaderProgram::CardShadow ? m_cardShadow : m_cameraShadow;
        program.use();
        setShadowUniforms(program, material, item.opacity);
        program.setUniform("modelViewProjection", modelViewProjection);
        program.setUniform("planeSize", planeSize);
        drawQuad(region.region, targetSize);
        return;
    }
    const bool minified = material.source == TextureSource::Image &&
                          isMinified(material.image.size(), modelViewProjection, planeSize, targetSize);
    const Fill fill = bindFill(node.material, frames, minified);
    if (fill == Fill::Nothing)
        return;
    // Where the plane covers with full alpha, its shape's edge is far and what lies below does
    // not count: drawn without mask and without blending, for the same bytes.
    const QRegion edge = region.region - region.solid;
    for (const bool solid : {false, true}) {
        const QRegion& part = solid ? region.solid : edge;
        if (part.isEmpty())
            continue;
        const GlProgram& program = planeProgram(fill, solid ? ShapeMask::Kind::None : material.mask.kind);
        program.use();
        setStandardUniforms(program, material, fill, item.opacity);
        program.setUniform("modelViewProjection", modelViewProjection);
        program.setUniform("planeSize", planeSize);
        if (solid)
            glDisable(GL_BLEND);
        drawQuad(part, targetSize);
        glEnable(GL_BLEND);
    }
}

const GlProgram& SceneRenderer::planeProgram(Fill fill, ShapeMask::Kind mask) const {
    const size_t fillIndex = fill == Fill::Color ? 0 : fill == Fill::Image ? 1 : 2;
    const size_t maskIndex = mask == ShapeMask::Kind::RoundedRect ? 1 : mask == ShapeMask::Kind::Ellipse ? 2 : 0;
    return m_planes[fillIndex * 3 + maskIndex];
}

// The bound program's quad, cut to the region: scissored rectangle by rectangle unless the
// region is the whole target.
void SceneRenderer::drawQuad(const QRegion& region, QSize targetSize) {
    if (region == QRegion(QRect(QPoint(0, 0), targetSize))) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    for (const QRect& rect : region) {
        glScissor(rect.x(), rect.y(), rect.width(), rect.height());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisable(GL_SCISSOR_TEST);
}

void SceneRenderer::setStandardUniforms(const GlProgram& program, const Material& material, Fill fill, float opacity) {
    // A frame replaces the material's colour (which only stands in until frames come); an
    // image is tinted by it.
    program.setUniform("color", fill == Fill::Frame ? QVector4D(1, 1, 1, 1) : linearColor(material.color));
    program.setUniform("opacity", opacity);
    if (fill != Fill::Color)
        program.setUniform("picture", 0);
    const ShapeMask& mask = material.mask;
    if (program.uniformLocation("maskRect") >= 0)
        program.setUniform("maskRect", QVector4D(float(mask.rect.x()), float(mask.rect.y()), float(mask.rect.width()),
                                                 float(mask.rect.height())));
    if (program.uniformLocation("maskRadius") >= 0)
        program.setUniform("maskRadius", float(std::max(mask.cornerRadius, 0.0)));
}

void SceneRenderer::setShadowUniforms(const GlProgram& program, const Material& material, float opacity) {
    // A program keeps its uniforms from one draw to the next: what a material leaves out is 0,
    // never the previous shadow's value.
    static const char* const names[] = {"corner",        "cardWidthUV",  "cardHeightUV", "shadowSize",
                                        "shadowOpacity", "shadowBlur",   "videoOffsetU", "videoOffsetV",
                                        "cameraOffsetU", "cameraOffsetV", "shapeType"};
    for (const char* name : names)
        if (program.uniformLocation(name) >= 0)
            program.setUniform(name, 0.0f);
    for (const auto& [name, value] : material.uniforms)
        program.setUniform(name, value);
    program.setUniform("opacity", opacity);
}

SceneRenderer::Fill SceneRenderer::bindFill(const std::shared_ptr<Material>& material, const FrameInputs& frames,
                                            bool minified) {
    switch (material->source) {
    case TextureSource::None:
        return Fill::Color;
    case TextureSource::Image:
        // An empty image (a background that could not be made) draws nothing.
        return bindImage(material, minified) ? Fill::Image : Fill::Nothing;
    case TextureSource::ScreenFrame:
        return bindFrame(frames.screen, m_screenFrame) ? Fill::Frame : Fill::Color;
    case TextureSource::CameraFrame:
        return bindFrame(frames.camera, m_cameraFrame) ? Fill::Frame : Fill::Color;
    }
    return Fill::Nothing;
}

// Unless mipmaps are left to completeMipmaps(), a picture gets them only once it is drawn
// smaller than it is: drawn full size or larger, sampling never reaches them (a full-HD
// background drawn full size would hold 3 MB more and take a pass to make them), so what was
// drawn before did not need them.
bool SceneRenderer::bindImage(const std::shared_ptr<Material>& material, bool minified) {
    if (material->image.isNull())
        return false;
    ImageSlot& slot =
        imageSlot(material, material->image, minified || m_mipmapsLater ? Mipmaps::now : Mipmaps::later);
    if (minified && !slot.mipmapped && !m_mipmapsLater) {
        slot.texture.generateMipmaps();
        slot.mipmapped = true;
    }
    slot.lastDrawn = m_renders;
    slot.texture.bind(0);
    return true;
}

// The material's texture, uploaded again when the material or its image changed.
SceneRenderer::ImageSlot& SceneRenderer::imageSlot(const std::shared_ptr<Material>& material, const QImage& image,
                                                   Mipmaps mipmaps) {
    ImageSlot& slot = m_images[material.get()];
    const bool sameOwner = !slot.owner.expired() && slot.owner.lock() == material;
    if (!sameOwner || slot.imageKey != image.cacheKey() || !slot.texture.isValid()) {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        if (slot.texture.size() != rgba.size() || !sameOwner)
            slot.texture = GlTexture::create(rgba.size(), GlTexture::Encoding::Srgb);
        else if (slot.mipmapped)
            slot.texture.setFilter(GlTexture::Filter::Linear);  // the old mipmaps no longer match
        slot.texture.uploadRgba(rgba.constBits(), rgba.bytesPerLine());
        slot.mipmapped = mipmaps == Mipmaps::now;
        if (slot.mipmapped)
            slot.texture.generateMipmaps();
        slot.owner = material;
        slot.imageKey = image.cacheKey();
        slot.lastDrawn = m_renders;
    }
    return slot;
}

std::vector<SceneRenderer::PlaneImage> SceneRenderer::imagesOf(const NodeTree& tree) {
    std::vector<PlaneImage> images;
    for (const NodeTree::DrawItem& item : tree.drawList())
        if (const std::shared_ptr<Material>& material = item.node->material;
            material->source == TextureSource::Image && !material->image.isNull())
            images.push_back({material, material->image});
    return images;
}

void SceneRenderer::prepareImages(const std::vector<PlaneImage>& images, Mipmaps mipmaps) {
    m_mipmapsLater = m_mipmapsLater || mipmaps == Mipmaps::later;
    for (const PlaneImage& image : images)
        imageSlot(image.material, image.image, mipmaps);
}

bool SceneRenderer::completeMipmaps() {
    bool made = false;
    for (auto& [material, slot] : m_images)
        if (!slot.mipmapped && slot.texture.isValid()) {
            slot.texture.generateMipmaps();
            slot.mipmapped = true;
            made = true;
        }
    // A kept picture of the still planes was drawn without them.
    if (made) {
        m_layerCache = LayerCache();
        ++m_generation;
    }
    return made;
}

bool SceneRenderer::bindFrame(const FrameImage& frame, FrameSlot& slot) {
    if (!isUsable(frame)) {
        if (const auto* pixels = std::get_if<PixelView>(&frame); pixels && pixels->data && !hasUsableStride(*pixels))
            QV_LOG_ERROR("Frame of {} × {} pixels has an unusable row stride of {} bytes", pixels->size.width(),
                         pixels->size.height(), pixels->stride);
        return false;
    }
    if (const auto* view = std::get_if<TextureView>(&frame)) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, view->textureId);
        return true;
    }
    const PixelView* pixels = &std::get<PixelView>(frame);
    if (slot.texture.size() != pixels->size) {
        slot.texture = GlTexture::create(pixels->size, GlTexture::Encoding::Srgb);
        slot.frameId = 0;
    }
    if (pixels->frameId == 0 || pixels->frameId != slot.frameId) {
        // The texture holds frame slot.frameId: only what changed since goes up.
        std::optional<QRegion> changed;
        if (slot.frameId != 0 && pixels->frameId != 0 && pixels->changes)
            changed = pixels->changes->changedBetween(slot.frameId, pixels->frameId);
        const QRect whole(QPoint(0, 0), pixels->size);
        bool uploaded = true;
        if (!changed)
            uploaded = uploadRect(slot.texture, *pixels, whole);
        else
            for (const QRect& rect : *changed & whole)
                uploaded = uploaded && uploadRect(slot.texture, *pixels, rect);
        if (!uploaded) {
            QV_LOG_ERROR("The rows of a frame of {} × {} pixels could not be made", pixels->size.width(),
                         pixels->size.height());
            slot.frameId = 0;
            return false;
        }
    }
    slot.frameId = pixels->frameId;
    slot.texture.bind(0);
    return true;
}

void SceneRenderer::dropUnusedImages() {
    std::erase_if(m_images, [this](const auto& entry) {
        return entry.second.owner.expired() ||
               (m_imageIdleLimit > 0 && m_renders - entry.second.lastDrawn > quint64(m_imageIdleLimit));
    });
}

} // namespace qv

#pragma once

#include "base/expected.h"
#include "platform/gl/gl_program.h"
#include "platform/gl/gl_texture.h"
#include "render/draw_regions.h"
#include "render/frame_input.h"
#include "render/layer_cache.h"
#include "scene/scene_node.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QVector4D>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qv {

class GlFramebuffer;

// What the preview and the export clear a frame to before drawing: it shows where no plane
// covers the frame and through a see-through background image. Linear, as render() takes it;
// sRGB 89 of 255 in the picture.
inline const QVector4D sceneClearColor(0.1f, 0.1f, 0.1f, 1.0f);

// Draws any node tree of the scene with OpenGL 3.3 core: planes back to front in the tree's
// draw order, images and frames as sRGB textures, blending on linear values into an
// sRGB-encoded target, analytic shape masks, the two shadow programs with multiply blending,
// depth writes per material, culling for single-sided planes only.
//
// The renderer knows no window and no context of its own: it works in whatever GL context is
// current when it is made (an EglContext of the export, the preview or a test), and every later call, including its destruction, needs that same context current.
// It is not thread-safe; one thread at a time, the one the context is current on.
class SceneRenderer {
public:
    // Why create() failed: the error's domain is errorDomain and its code one of these; the
    // description gives the context's or the compiler's own words.
    static inline const QString errorDomain = QStringLiteral("SceneRenderer");
    enum class ErrorCode { openGlTooOld = 1, programNotBuilt = 2 };

    static Expected<std::unique_ptr<SceneRenderer>> create();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // What a target shows after render() drew into it. Handed to the next render() into the same
    // target, it lets that call draw only where the picture changes (the frames' change
    // histories tell where in them). One per target; a new one draws everything.
    class TargetPicture {
    private:
        friend class SceneRenderer;
        std::optional<LayerCache::Key> key;  // frame layers keyed by frame id
        std::vector<QRect> reaches;           // each plane's, in window coordinates
        quint64 generation = 0;
    };

    // Draws the tree into the target, which is cleared first to `clearColor` (linear,
    // premultiplied RGBA). The target's row 0 is the frame's top row, so a read-back gives
    // the picture top first. The orthographic camera spans the target's aspect.
    // `shown`, when given, is what the target shows now: only where the picture differs from
    // it is the target cleared and drawn. It is made what the target shows after.
    // Returns where the target's pixels changed; none when they may have changed anywhere.
    std::optional<QRegion> render(const NodeTree& tree, const FrameInputs& frames, const GlFramebuffer& target,
                                  const QVector4D& clearColor = {}, TargetPicture* shown = nullptr);

    // Everything the picture of render() follows from: two calls whose keys are equal draw the
    // same pixels. A plane's image counts by `imageIdentity`, which must differ for different
    // pixels. None when a frame cannot be told from another (a texture, or a frame id of 0).
    static std::optional<LayerCache::Key> pictureKey(const NodeTree& tree, const FrameInputs& frames, QSize targetSize,
                                                     const QVector4D& clearColor,
                                                     const std::function<qint64(const QImage&)>& imageIdentity);

    // A plane's image as its material shows it now. prepareImages() uploads such images (and
    // makes their mipmaps) before the planes are first drawn, wherever it is called: a large
    // background then costs its creator's thread, not the first frame. The materials are only
    // held and compared, never read.
    struct PlaneImage {
        std::shared_ptr<Material> material;
        QImage image;
    };
    static std::vector<PlaneImage> imagesOf(const NodeTree& tree);
    // Mipmaps::later leaves the mipmaps out (they take longer than the upload on a software
    // rasteriser): the frames draw the images filtered from their full size until
    // completeMipmaps() makes them.
    enum class Mipmaps { now, later };
    void prepareImages(const std::vector<PlaneImage>& images, Mipmaps mipmaps = Mipmaps::now);
    // Makes the mipmaps that prepareImages() left out; true when there were any.
    bool completeMipmaps();
    // Lets go of the texture of an image not drawn in `renders` renders in a row (0, the
    // default: kept while its material lives); it is uploaded again when next drawn. While the
    // still planes come from the layer cache their images are not drawn at all, and a full-HD
    // background's texture is megabytes in every context that drew it.
    void setImageIdleLimit(int renders) { m_imageIdleLimit = renders; }

private:
    struct ImageSlot {
        std::weak_ptr<const Material> owner;
        qint64 imageKey = 0;
        GlTexture texture;
        bool mipmapped = false;
        quint64 lastDrawn = 0;  // the render that drew it last, or uploaded it
    };
    struct FrameSlot {
        GlTexture texture;
        quint64 frameId = 0;
    };

    // `planes`: the standard program's variants, the three masks for each of the fills colour,
    // image and frame.
    SceneRenderer(std::vector<GlProgram> planes, GlProgram cardShadow, GlProgram cameraShadow);

    // What a standard plane shows; a texture is bound to unit 0 for Image and Frame.
    enum class Fill { Nothing, Color, Image, Frame };

    static std::optional<LayerCache::Key> pictureKey(const std::vector<NodeTree::DrawItem>& items,
                                                     const QMatrix4x4& projection, const FrameInputs& frames,
                                                     QSize targetSize, const QVector4D& clearColor,
                                                     const std::function<qint64(const QImage&)>& imageIdentity);
    // Where the picture of `now` differs from the one the target shows; none when that cannot be told.
    static std::optional<QRegion> changedRegion(const TargetPicture& shown, const LayerCache::Key& now,
                                                const std::vector<QRect>& reaches,
                                                const std::vector<PlaneFootprint>& footprints, const FrameInputs& frames,
                                                QSize targetSize);
    void drawItem(const NodeTree::DrawItem& item, const QMatrix4x4& modelViewProjection, const PlaneRegion& region,
                  QSize targetSize, const FrameInputs& frames);
    const GlProgram& planeProgram(Fill fill, ShapeMask::Kind mask) const;
    void drawQuad(const QRegion& region, QSize targetSize);
    void setStandardUniforms(const GlProgram& program, const Material& material, Fill fill, float opacity);
    void setShadowUniforms(const GlProgram& program, const Material& material, float opacity);
    // `minified`: an image is drawn smaller than it is.
    Fill bindFill(const std::shared_ptr<Material>& material, const FrameInputs& frames, bool minified);
    bool bindImage(const std::shared_ptr<Material>& material, bool minified);
    ImageSlot& imageSlot(const std::shared_ptr<Material>& material, const QImage& image, Mipmaps mipmaps = Mipmaps::now);
    bool bindFrame(const FrameImage& frame, FrameSlot& slot);
    void dropUnusedImages();

    std::vector<GlProgram> m_planes;
    GlProgram m_cardShadow;
    GlProgram m_cameraShadow;
    unsigned m_vertexArray = 0;
    unsigned m_vertexBuffer = 0;
    std::unordered_map<const Material*, ImageSlot> m_images;
    // One texture each, for both targets of an offscreen renderer: an upload into a texture a
    // draw still reads waits for that draw, but by the next frame the draw is done.
    FrameSlot m_screenFrame;
    FrameSlot m_cameraFrame;
    LayerCache m_layerCache;
    bool m_mipmapsLater = false;  // images' mipmaps are left to completeMipmaps()
    quint64 m_renders = 0;
    int m_imageIdleLimit = 0;
    // Changes when pictures may differ with equal keys (mipmaps made): targets' pictures are stale.
    quint64 m_generation = 1;
};

} // namespace qv

#pragma once

#include "platform/gl/gl_texture.h"
#include "scene/scene_node.h"

#include <QMatrix4x4>
#include <QRegion>
#include <QSize>
#include <QVector4D>

#include <map>
#include <string>
#include <vector>

namespace qv {

class GlFramebuffer;

// A copy of the picture that the first planes of a frame make (the background and the card's
// shadow, typically), reused while those planes stay exactly the same: a still stretch of an
// export then costs one copy instead of shading most of the frame again. Keyed on everything
// a plane's pixels depend on, never on what the planes are.
//
// Needs the GL context it was made in current, with copies between textures
// (GL 4.3 or GL_ARB_copy_image); without them it keeps nothing.
class LayerCache {
public:
    // Everything one plane's pixels depend on.
    struct Layer {
        QMatrix4x4 modelViewProjection;
        double width = 0;
        double height = 0;
        float opacity = 1;
        QRegion region;
        ShaderProgram program = ShaderProgram::Standard;
        BlendMode blend = BlendMode::Alpha;
        bool doubleSided = false;
        bool writesDepth = true;
        QColor color;
        TextureSource source = TextureSource::None;
        qint64 imageKey = 0;  // the image's cache key; in a picture key, a frame's id
        ShapeMask mask;
        std::map<std::string, float> uniforms;

        bool operator==(const Layer&) const = default;
    };
    struct Key {
        QSize size;
        QVector4D clearColor;
        std::vector<Layer> layers;

        bool operator==(const Key&) const = default;
    };

    // A plane whose pixels follow from its node and material alone (no per-frame picture).
    static bool isStill(const Material& material);
    static Layer layerOf(const NodeTree::DrawItem& item, const QMatrix4x4& modelViewProjection, const QRegion& region);

    LayerCache();

    // Copies the kept picture into the target's `region` (what later planes leave visible)
    // when it was made by the same layers.
    bool restore(const Key& key, const GlFramebuffer& target, const QRegion& region);
    // The target holds what the key's layers drew: keeps a copy when the previous frame drew
    // the same (so a stretch that changes every frame costs no copies).
    void drawn(const Key& key, const GlFramebuffer& target);

private:
    bool m_available = false;
    GlTexture m_picture;
    Key m_kept;
    bool m_hasKept = false;
    Key m_previous;
};

} // namespace qv

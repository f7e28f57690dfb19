#include "render/layer_cache.h"

#include "platform/gl/gl_framebuffer.h"

#include <epoxy/gl.h>

namespace qv {
namespace {

void copyPicture(const GlTexture& from, const GlTexture& to, const QRect& rect) {
    glCopyImageSubData(from.id(), GL_TEXTURE_2D, 0, rect.x(), rect.y(), 0, to.id(), GL_TEXTURE_2D, 0, rect.x(), rect.y(),
                       0, rect.width(), rect.height(), 1);
}

} // namespace

bool LayerCache::isStill(const Material& material) {
    return material.source == TextureSource::None || material.source == TextureSource::Image;
}

LayerCache::Layer LayerCache::layerOf(const NodeTree::DrawItem& item, const QMatrix4x4& modelViewProjection,
                                      const QRegion& region) {
    const SceneNode& node = *item.node;
    const Material& material = *node.material;
    return {modelViewProjection,
            node.geometry->width,
            node.geometry->height,
            item.opacity,
            region,
            material.program,
            material.blend,
            material.doubleSided,
            material.writesDepth,
            material.color,
            material.source,
            material.source == TextureSource::Image ? material.image.cacheKey() : 0,
            material.mask,
            material.uniforms};
}

LayerCache::LayerCache() : m_available(epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image")) {}

bool LayerCache::restore(const Key& key, const GlFramebuffer& target, const QRegion& region) {
    if (!m_hasKept || !(key == m_kept))
        return false;
    for (const QRect& rect : region & QRect(QPoint(0, 0), key.size))
        copyPicture(m_picture, target.colorTexture(), rect);
    m_previous = key;
    return true;
}

void LayerCache::drawn(const Key& key, const GlFramebuffer& target) {
    if (m_available && key == m_previous) {
        if (m_picture.size() != key.size)
            m_picture = GlTexture::create(key.size, GlTexture::Encoding::Srgb);
        copyPicture(target.colorTexture(), m_picture, QRect(QPoint(0, 0), key.size));
        m_kept = key;
        m_hasKept = true;
    }
    m_previous = key;
}

} // namespace qv

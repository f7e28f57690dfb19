#include "scene/scene3d.h"

#include "base/logging.h"
#include "library/watermark_processor.h"
#include "scene/watermark_layout.h"

namespace qv {
namespace {

// Drawn after every other plane of the scene.
constexpr int watermarkRenderingOrder = 200;

struct WatermarkPlane {
    PlaneGeometry geometry;
    std::shared_ptr<Material> material;
    QVector3D position;
};

// The plane for an entry, or nothing when its image cannot be read.
std::optional<WatermarkPlane> makeWatermarkPlane(const WatermarkPlacement& watermark, float frameAspect) {
    const std::optional<LibraryImage> decoded = WatermarkProcessor::readImage(watermark.originalPath);
    if (!decoded)
        return std::nullopt;
    const QImage& image = decoded->image;
    const auto imageAspect = float(double(image.width()) / double(image.height()));
    const auto height = float(calculateWatermarkHeight(frameAspect, imageAspect, watermark.scale));
    const float width = height * imageAspect;
    auto material = std::make_shared<Material>();
    material->source = TextureSource::Image;
    material->image = image;
    material->doubleSided = true;
    return WatermarkPlane{{width, height}, std::move(material),
                          calculateWatermarkPosition(frameAspect, width, height, watermark)};
}

} // namespace

void Scene3D::updateCustomWatermark() {
    removeCustomWatermarkNode();
    if (!m_selectedCustomWatermarkId)
        return;
    const QString& id = *m_selectedCustomWatermarkId;
    const std::optional<WatermarkPlacement> watermark =
        m_environment.watermarks ? m_environment.watermarks->loadWatermark(id, m_projectDirectory) : std::nullopt;
    if (!watermark) {
        QV_LOG_WARNING("Watermark not found: {}", id);
        return;
    }
    createCustomWatermarkNode(*watermark);
}

void Scene3D::createCustomWatermarkNode(const WatermarkPlacement& watermark) {
    const std::optional<WatermarkPlane> plane =
        makeWatermarkPlane(watermark, float(m_videoConfig->inputWidth / m_videoConfig->inputHeight));
    if (!plane)
        return;
    auto node = std::make_shared<SceneNode>();
    node->geometry = plane->geometry;
    node->material = plane->material;
    node->position = plane->position;
    node->opacity = float(watermark.opacity);
    node->renderingOrder = watermarkRenderingOrder;
    m_tree.root->addChild(node);
    m_customWatermarkNode = node;
}

void Scene3D::removeCustomWatermarkNode() {
    if (m_customWatermarkNode)
        m_customWatermarkNode->removeFromParent();
    m_customWatermarkNode.reset();
}

void Scene3D::refreshCustomWatermarkNode() {
    if (!m_selectedCustomWatermarkId || !m_environment.watermarks || !m_customWatermarkNode)
        return;
    const std::optional<WatermarkPlacement> watermark = m_environment.watermarks->watermark(*m_selectedCustomWatermarkId);
    if (!watermark)
        return;
    const std::optional<WatermarkPlane> plane =
        makeWatermarkPlane(*watermark, float(m_videoConfig->inputWidth / m_videoConfig->inputHeight));
    if (!plane)
        return;
    m_customWatermarkNode->geometry = plane->geometry;
    m_customWatermarkNode->material = plane->material;
    m_customWatermarkNode->position = plane->position;
    m_customWatermarkNode->opacity = float(watermark->opacity);
    refreshView();
}

} // namespace qv

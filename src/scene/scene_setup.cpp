#include "scene/scene_setup.h"

namespace qv {

SceneNodePtr SceneSetup::makeBackgroundNode(double aspect, const QImage& image) {
    auto material = std::make_shared<Material>();
    material->source = TextureSource::Image;
    material->image = image;
    material->doubleSided = true;
    auto node = std::make_shared<SceneNode>();
    node->geometry = PlaneGeometry{aspect, 1};
    node->material = std::move(material);
    node->position = {0, 0, SceneDepth::background};
    return node;
}

SceneNodePtr SceneSetup::makeVideoPlaneNode(double aspect, double scale) {
    auto material = std::make_shared<Material>();
    material->color = Qt::black;
    material->source = TextureSource::ScreenFrame;
    auto node = std::make_shared<SceneNode>();
    node->geometry = PlaneGeometry{aspect, 1};
    node->material = std::move(material);
    node->position = {0, 0, SceneDepth::videoCard};
    node->scale = QVector3D(1, 1, 1) * float(scale);
    return node;
}

SceneNodePtr SceneSetup::makeCursorNode(const QImage& image, const CursorInfo& info, double inputHeight,
                                        double scale) {
    if (image.isNull())
        return nullptr;
    const double width = info.size.width();
    const double height = info.size.height();
    auto material = std::make_shared<Material>();
    material->source = TextureSource::Image;
    material->image = image;
    material->doubleSided = true;
    auto node = std::make_shared<SceneNode>();
    node->geometry = PlaneGeometry{width / inputHeight, height / inputHeight};
    node->material = std::move(material);
    node->position = {0, 0, SceneDepth::cursorAboveCard};
    node->scale = QVector3D(1, 1, 1) * float(scale);
    // The hot spot is measured from the image's top-left corner with y down; the plane is
    // centred with y up. Pivoting on it keeps the hot spot in place under scale and rotation.
    node->pivot = QVector3D(float((info.hotSpot.x() - width / 2) / inputHeight),
                            float((height / 2 - info.hotSpot.y()) / inputHeight), 0);
    return node;
}

std::shared_ptr<Material> SceneSetup::makeShadowMaterial(ShaderProgram program) {
    auto material = std::make_shared<Material>();
    material->doubleSided = true;
    material->writesDepth = false;
    material->blend = BlendMode::Multiply;
    material->program = program;
    return material;
}

} // namespace qv

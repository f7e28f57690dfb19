#include "scene/camera_video_setup.h"

#include "scene/scene_setup.h"

#include <algorithm>

namespace qv {

CameraAnchorTable CameraVideoSetup::makeCameraPositions(float frameAspect, float cameraAspect, float sizeFactor,
                                                        float baseHeight, float margin) {
    const float height = baseHeight * sizeFactor;
    const float width = height * cameraAspect;
    const float left = margin - frameAspect / 2 + width / 2;
    const float right = frameAspect / 2 - margin - width / 2;
    const float top = 0.5f - margin - height / 2;
    const float bottom = margin - 0.5f + height / 2;
    using Position = CameraPosition::Position;
    CameraAnchorTable table;
    const auto set = [&](Position anchor, float x, float y) { table[size_t(anchor)] = {x, y, width, height}; };
    set(Position::TopLeft, left, top);
    set(Position::TopCenter, 0, top);
    set(Position::TopRight, right, top);
    set(Position::MiddleLeft, left, 0);
    set(Position::MiddleCenter, 0, 0);
    set(Position::MiddleRight, right, 0);
    set(Position::BottomLeft, left, bottom);
    set(Position::BottomCenter, 0, bottom);
    set(Position::BottomRight, right, bottom);
    return table;
}

SceneNodePtr CameraVideoSetup::makeCameraVideoNode(double scale, CameraPosition::Position anchor,
                                                   const VideoConfig& videoConfig) {
    const auto frameAspect = float(videoConfig.inputWidth / videoConfig.inputHeight);
    const auto pictureAspect = float(videoConfig.cameraInputWidth / videoConfig.cameraInputHeight);
    const CameraPosition entry =
        anchorEntry(makeCameraPositions(frameAspect, pictureAspect, float(scale)), anchor);
    auto material = std::make_shared<Material>();
    material->color = Qt::transparent;
    material->source = TextureSource::CameraFrame;
    material->doubleSided = true;
    auto node = std::make_shared<SceneNode>();
    node->geometry = PlaneGeometry{entry.width, entry.height};
    node->material = std::move(material);
    node->scale = QVector3D(1, 1, 1) * float(scale);
    node->position = {entry.x, entry.y, SceneDepth::cameraOverlay};
    return node;
}

double cameraAspect(const QString& shape, double pictureAspect) {
    if (shape == QLatin1String("square") || shape == QLatin1String("circle"))
        return 1.0;
    if (shape == QLatin1String("horizontal"))
        return std::min(pictureAspect, 16.0 / 9.0);
    if (shape == QLatin1String("original"))
        return pictureAspect;
    return 0.5625;
}

float cameraShapeType(const QString& shape) {
    static const QLatin1String shapes[] = {QLatin1String("circle"), QLatin1String("square"),
                                           QLatin1String("vertical"), QLatin1String("horizontal"),
                                           QLatin1String("original")};
    for (size_t code = 0; code < std::size(shapes); ++code)
        if (shape == shapes[code])
            return float(code);
    return 1;
}

} // namespace qv

#pragma once

#include "project/cursor_info.h"
#include "scene/scene_node.h"

#include <QImage>

namespace qv {

// Depths of the scene's layers (larger is nearer the viewer); the cursor's follows the card's scale.
namespace SceneDepth {
inline constexpr float background = 0;
inline constexpr float cardShadow = 0.5f;
inline constexpr float videoCard = 1;
inline constexpr float cursorAboveCard = 0.2f; // in the card's own units
inline constexpr float cameraShadow = 2;
inline constexpr float cameraOverlay = 5;
inline constexpr float watermark = 8;
} // namespace SceneDepth

// Builders of the individual planes of the scene's node tree.
struct SceneSetup {
    // The background plane, `aspect` × 1 at the origin, showing `image`.
    static SceneNodePtr makeBackgroundNode(double aspect, const QImage& image);
    // The screen card, `aspect` × 1 at depth 1 with the card scale; black until frames come.
    static SceneNodePtr makeVideoPlaneNode(double aspect, double scale);
    // A cursor plane, sized so that each image point is one pixel row of a recording
    // `inputHeight` pixels high, with its pivot on the hot spot; none without an image.
    static SceneNodePtr makeCursorNode(const QImage& image, const CursorInfo& info, double inputHeight, double scale);
    // A white plane whose program darkens what lies behind it: blended by multiplication,
    // writing no depth.
    static std::shared_ptr<Material> makeShadowMaterial(ShaderProgram program);
};

} // namespace qv

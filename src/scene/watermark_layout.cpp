#include "scene/watermark_layout.h"

#include "scene/scene_setup.h"

#include <algorithm>

namespace qv {

QVector3D calculateWatermarkPosition(float frameAspect, float width, float height, const WatermarkPlacement& watermark) {
    const bool portrait = frameAspect < 1.0f;
    const float sideMargin = (portrait ? 0.5f : 0.4f) * height;
    const float bottomMargin = (portrait ? 0.3f : 0.4f) * height;
    const float topMargin = 0.4f * height;
    const float left = -frameAspect / 2 + width / 2 + sideMargin;
    const float right = frameAspect / 2 - width / 2 - sideMargin;
    const float top = 0.5f - height / 2 - topMargin;
    const float bottom = -0.5f + height / 2 + bottomMargin;

    using Position = WatermarkPlacement::Position;
    switch (watermark.position) {
    case Position::TopLeft:
        return {left, top, SceneDepth::watermark};
    case Position::TopRight:
        return {right, top, SceneDepth::watermark};
    case Position::BottomLeft:
        return {left, bottom, SceneDepth::watermark};
    case Position::Custom:
        if (watermark.customPosition) {
            const auto x = float((watermark.customPosition->x() - 0.5) * frameAspect);
            const auto y = float(0.5 - watermark.customPosition->y());
            return {std::min(std::max(-frameAspect / 2 + width / 2, x), frameAspect / 2 - width / 2),
                    std::min(std::max(-0.5f + height / 2, y), 0.5f - height / 2), SceneDepth::watermark};
        }
        break;
    case Position::BottomRight:
        break;
    }
    return {right, bottom, SceneDepth::watermark};
}

} // namespace qv

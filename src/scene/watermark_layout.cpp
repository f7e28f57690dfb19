#include "scene/watermark_layout.h"

#include "scene/scene_setup.h"

#include <algorithm>

namespace qv {

float calculateWatermarkHeight(float frameAspect, float imageAspect, float scale) {
    float base = 0;
    if (frameAspect > 2.0f)
        base = 0.06f;
    else if (frameAspect > 1.3f)
        base = 0.05f;
    else if (frameAspect > 0.8f)
        base = 0.05f * std::min(frameAspect, 1.0f);
    else
        base = 0.08f * frameAspect;
    const float wanted = std::max(base * scale, 0.03f);
    const float limit = std::clamp(frameAspect / imageAspect, 0.03f, 1.0f);
    return std::min(limit, wanted);
}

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

#pragma once

#include "scene/scene_libraries.h"

#include <QVector3D>

namespace qv {

// The height of a watermark plane in a frame `frameAspect` wide and 1 high: a base height that
// depends on the frame's shape, times the watermark's scale, at least 0.03, and never so large
// that the plane would be wider or taller than the frame.
float calculateWatermarkHeight(float frameAspect, float imageAspect, float scale);

// The centre of a `width` × `height` watermark plane for its position preset, with margins in
// proportion to its height; a custom centre is kept inside the frame. In front of everything
// else of the scene.
QVector3D calculateWatermarkPosition(float frameAspect, float width, float height, const WatermarkPlacement& watermark);

} // namespace qv

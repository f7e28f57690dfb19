#pragma once

// The plane's height is calculateWatermarkHeight(), the one the placement editor shows.
#include "library/watermark_placement.h"
#include "scene/scene_libraries.h"

#include <QVector3D>

namespace qv {

// The centre of a `width` × `height` watermark plane for its position preset, with margins in
// proportion to its height; a custom centre is kept inside the frame. In front of everything
// else of the scene.
QVector3D calculateWatermarkPosition(float frameAspect, float width, float height, const WatermarkPlacement& watermark);

} // namespace qv

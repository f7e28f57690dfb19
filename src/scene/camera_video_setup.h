#pragma once

#include "project/camera_position.h"
#include "project/video_config.h"
#include "scene/scene_node.h"

#include <QString>

#include <array>

namespace qv {

// The camera overlay's box at each of the nine anchors, indexed by the anchor.
using CameraAnchorTable = std::array<CameraPosition, 9>;

inline const CameraPosition& anchorEntry(const CameraAnchorTable& table, CameraPosition::Position anchor) {
    return table[size_t(anchor)];
}

// Builders of the camera overlay.
struct CameraVideoSetup {
    static constexpr float baseHeight = 0.3f; // camera height as a share of the frame at size factor 1
    static constexpr float margin = 0.05f;    // gap to the nearest frame edges, scene units

    // The visible box (height `baseHeight` × `sizeFactor`, width that × `cameraAspect`) at each
    // anchor of a frame `frameAspect` wide and 1 high, `margin` from the nearest edges.
    static CameraAnchorTable makeCameraPositions(float frameAspect, float cameraAspect, float sizeFactor,
                                                 float baseHeight = CameraVideoSetup::baseHeight,
                                                 float margin = CameraVideoSetup::margin);

    // The camera plane at an anchor: the whole camera picture (its own aspect), scaled by
    // `scale`, at the overlay's depth.
    static SceneNodePtr makeCameraVideoNode(double scale, CameraPosition::Position anchor,
                                            const VideoConfig& videoConfig);
};

// Width-to-height ratio of the visible part of a camera picture of aspect `cameraAspect` in
// the given shape ("circle", "square", "vertical", "horizontal", "original"; any other string
// is cut like "vertical").
double cameraAspect(const QString& shape, double cameraAspect);

// The shape code of the camera shadow program: circle 0, square 1, vertical 2, horizontal 3,
// original 4, any other string 1.
float cameraShapeType(const QString& shape);

} // namespace qv

#pragma once

#include "project/named_enum.h"

namespace qv {

// The camera overlay's visible box: centre in scene units and size.
struct CameraPosition {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    // The nine anchors of the camera overlay, stored by name.
    enum class Position { TopLeft, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight,
                          BottomLeft, BottomCenter, BottomRight };
};

inline constexpr NamedEnum<CameraPosition::Position, 9> cameraAnchorNames{{{
    {CameraPosition::Position::TopLeft, "topLeft"},
    {CameraPosition::Position::TopCenter, "topCenter"},
    {CameraPosition::Position::TopRight, "topRight"},
    {CameraPosition::Position::MiddleLeft, "middleLeft"},
    {CameraPosition::Position::MiddleCenter, "middleCenter"},
    {CameraPosition::Position::MiddleRight, "middleRight"},
    {CameraPosition::Position::BottomLeft, "bottomLeft"},
    {CameraPosition::Position::BottomCenter, "bottomCenter"},
    {CameraPosition::Position::BottomRight, "bottomRight"},
}}};

} // namespace qv

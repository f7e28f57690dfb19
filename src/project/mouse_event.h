#pragma once

#include "project/named_enum.h"

#include <QPointF>
#include <QString>

namespace qv {

// The kind of a mouse event as the editor's scene holds it.
enum class MouseEventType {
    MouseMoved, LeftMouseDown, LeftMouseUp, RightMouseDown, RightMouseUp, LeftMouseDragged,
    RightMouseDragged, OtherMouseDragged, KeyDown, KeyUp, Other
};

inline constexpr NamedEnum<MouseEventType, 11> mouseEventTypeNames{{{
    {MouseEventType::MouseMoved, "mouseMoved"},
    {MouseEventType::LeftMouseDown, "leftMouseDown"},
    {MouseEventType::LeftMouseUp, "leftMouseUp"},
    {MouseEventType::RightMouseDown, "rightMouseDown"},
    {MouseEventType::RightMouseUp, "rightMouseUp"},
    {MouseEventType::LeftMouseDragged, "leftMouseDragged"},
    {MouseEventType::RightMouseDragged, "rightMouseDragged"},
    {MouseEventType::OtherMouseDragged, "otherMouseDragged"},
    {MouseEventType::KeyDown, "keyDown"},
    {MouseEventType::KeyUp, "keyUp"},
    {MouseEventType::Other, "other"},
}}};

// One recorded mouse event in the editor's form. The time stamp is in source time as loaded
// and in timeline time once the segment table has re-timed it.
struct MouseEvent {
    QPointF position;
    double timestamp = 0;
    MouseEventType eventType = MouseEventType::Other;
    QString cursorType;

    bool operator==(const MouseEvent&) const = default;
};

// One cursor sample per output frame.
struct PointTS {
    double x = 0;
    double y = 0;
    QString cursorName;
    double timestamp = 0; // seconds
    bool isPressed = false;

    bool operator==(const PointTS&) const = default;
};

// A spring-smoothed sample; velocities are per axis in units per millisecond.
struct PointTSWithVelocity {
    double x = 0;
    double xv = 0;
    double y = 0;
    double yv = 0;
    QString cursorName;
    double timestamp = 0;
    bool isPressed = false;
};

struct ScenePoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A cursor sample with the same position in the scene's plane coordinates.
struct NormalizedPointData {
    PointTS point;
    ScenePoint normalized;
};

struct NormalizedPointDataWithVelocity {
    PointTSWithVelocity point;
    ScenePoint normalized;
};

} // namespace qv

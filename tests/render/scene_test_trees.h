#pragma once

#include "render/frame_input.h"
#include "scene/scene_node.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <vector>

namespace qv::test {

// Node trees built by hand the way the scene builds them: geometry, depths, masks, materials
// and shadow uniforms follow the scene's rules, so the renderer is checked against the trees
// it will be given.

struct CardLook {
    double aspect = 16.0 / 9.0;
    QImage background{};            // null: a plain colour plane of backgroundColor
    QColor backgroundColor = Qt::white;
    bool card = true;
    double scale = 0.8;
    double cornerRadius = 4;
    double shadowSize = 0.3;
    double shadowOpacity = 0.5;
    double shadowBlur = 0.4;
};

struct CameraLook {
    QString shape = "circle";       // circle, square, vertical, horizontal, original
    QString position = "bottomLeft";
    double cameraAspect = 4.0 / 3.0; // of the camera picture
    double heightRatio = 0.3;
    double cornerRadius = 20;
    bool mirrored = false;
    double shadowSize = 0.3;
    double shadowOpacity = 0.5;
    double shadowBlur = 0.4;
};

struct CameraBox {
    QPointF centre{}; // scene units
    double width = 0;
    double height = 0;
};

struct CursorLook {
    QImage image{};
    QPointF hotSpot{};    // image points from the top-left corner
    double inputHeight = 1080;
    QPointF position{};   // on the card, in card units (the card is aspect × 1)
    double scale = 2;
    double angleDegrees = 0;
};

struct WatermarkLook {
    QImage image{};
    QString position = "bottomRight"; // topLeft, topRight, bottomLeft, bottomRight
    double scale = 1;
    double opacity = 1;
};

class TestScene {
public:
    explicit TestScene(const CardLook& look);

    CameraBox addCamera(const CameraLook& look);
    SceneNodePtr addCursor(const CursorLook& look);
    QRectF addWatermark(const WatermarkLook& look); // its rectangle in scene units

    NodeTree tree;
    SceneNodePtr background;
    SceneNodePtr card;
    SceneNodePtr cardShadow;

private:
    double m_aspect;
};

// The camera's visible box for a look, as the placement table gives it.
CameraBox cameraBox(double frameAspect, const CameraLook& look);
// The visible width-to-height ratio of a camera shape.
double cameraShapeAspect(const QString& shape, double cameraAspect);

// Synthetic pictures: a desktop-like screen frame and a two-coloured camera frame (orange left
// half, teal right half, a white dot right of centre), BGRA as capture delivers them.
QImage makeScreenFrame(QSize size = {640, 360});
QImage makeCameraFrame(QSize size = {640, 480});
FrameInputs framesOf(const QImage& screen, const QImage& camera = {});

// Pixel of a scene point in a frame of the given size (x right, y down).
QPointF pixelOf(QPointF scenePoint, QSize frame);

} // namespace qv::test

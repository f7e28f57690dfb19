#include "scene/camera_video_setup.h"
#include "scene/scene_setup.h"
#include "scene/watermark_layout.h"

#include <gtest/gtest.h>

using namespace qv;
using Position = CameraPosition::Position;

TEST(CameraAnchors, NineBoxesAMarginFromTheNearestEdges) {
    struct Case {
        const char* what;
        float frameAspect, cameraAspect, sizeFactor;
        Position anchor;
        CameraPosition expected;
    };
    const float wide = float(1920.0 / 1080.0);
    const Case cases[] = {
        {"16:9 circle, top left", wide, 1, 1, Position::TopLeft, {-0.6888889f, 0.3f, 0.3f, 0.3f}},
        {"16:9 circle, bottom right", wide, 1, 1, Position::BottomRight, {0.6888889f, -0.3f, 0.3f, 0.3f}},
        {"16:9 circle, middle centre", wide, 1, 1, Position::MiddleCenter, {0, 0, 0.3f, 0.3f}},
        {"zoomed 2× with size following the zoom", wide, 1, 0.5f, Position::TopLeft, {-0.7638889f, 0.375f, 0.15f, 0.15f}},
        {"a 4:3 picture at the top centre", wide, 4.0f / 3, 1, Position::TopCenter, {0, 0.3f, 0.4f, 0.3f}},
        {"middle right", wide, 1, 1, Position::MiddleRight, {0.6888889f, 0, 0.3f, 0.3f}},
        {"bottom left of a square frame", 1, 1, 1, Position::BottomLeft, {-0.3f, -0.3f, 0.3f, 0.3f}},
    };
    for (const Case& c : cases) {
        const CameraPosition box =
            anchorEntry(CameraVideoSetup::makeCameraPositions(c.frameAspect, c.cameraAspect, c.sizeFactor), c.anchor);
        EXPECT_NEAR(box.x, c.expected.x, 1e-6) << c.what;
        EXPECT_NEAR(box.y, c.expected.y, 1e-6) << c.what;
        EXPECT_NEAR(box.width, c.expected.width, 1e-6) << c.what;
        EXPECT_NEAR(box.height, c.expected.height, 1e-6) << c.what;
    }
}

TEST(CameraAnchors, ShapesCutThePicture) {
    struct Case {
        const char* shape;
        double pictureAspect, aspect;
        float code;
    };
    const Case cases[] = {
        {"circle", 16.0 / 9, 1.0, 0},       {"square", 4.0 / 3, 1.0, 1},         {"vertical", 16.0 / 9, 0.5625, 2},
        {"horizontal", 4.0 / 3, 4.0 / 3, 3}, {"horizontal", 21.0 / 9, 16.0 / 9, 3}, {"original", 21.0 / 9, 21.0 / 9, 4},
        {"Circle", 1, 0.5625, 1},           {"", 1, 0.5625, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(cameraAspect(c.shape, c.pictureAspect), c.aspect) << c.shape;
        EXPECT_EQ(cameraShapeType(c.shape), c.code) << c.shape;
    }
}

TEST(CameraAnchors, TheCameraPlaneHoldsTheWholePicture) {
    VideoConfig config;
    config.updateInputSize(1920, 1080);
    config.updateCameraInputSize(1280, 960);
    const SceneNodePtr node = CameraVideoSetup::makeCameraVideoNode(1.0, Position::BottomLeft, config);
    ASSERT_TRUE(node && node->geometry);
    EXPECT_NEAR(node->geometry->width, 0.4, 1e-6);
    EXPECT_NEAR(node->geometry->height, 0.3, 1e-6);
    EXPECT_NEAR(node->position.x(), 0.05 - 1920.0 / 1080 / 2 + 0.2, 1e-6);
    EXPECT_NEAR(node->position.z(), 5, 1e-6);
    EXPECT_EQ(node->material->source, TextureSource::CameraFrame);
}

TEST(CursorPlanes, SizeFromThePixelHeightAndPivotOnTheHotSpot) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    struct Case {
        const char* what;
        QPointF hotSpot;
        double scale;
        QVector3D pivot;
    };
    const Case cases[] = {
        {"hot spot at the centre", {16, 16}, 1, {0, 0, 0}},
        {"hot spot at the top-left corner", {0, 0}, 2, {-0.0148148f, 0.0148148f, 0}},
        {"hot spot at the bottom right", {32, 32}, 1, {0.0148148f, -0.0148148f, 0}},
    };
    for (const Case& c : cases) {
        const CursorInfo info{CursorType::Kind::Arrow, c.hotSpot, QSizeF(32, 32), {}};
        const SceneNodePtr node = SceneSetup::makeCursorNode(image, info, 1080, c.scale);
        ASSERT_TRUE(node) << c.what;
        EXPECT_NEAR(node->geometry->width, 0.0296296, 1e-6) << c.what;
        EXPECT_NEAR(node->geometry->height, 0.0296296, 1e-6) << c.what;
        EXPECT_NEAR(node->pivot.x(), c.pivot.x(), 1e-6) << c.what;
        EXPECT_NEAR(node->pivot.y(), c.pivot.y(), 1e-6) << c.what;
        EXPECT_NEAR(node->scale.x(), c.scale, 1e-6) << c.what;
        EXPECT_NEAR(node->position.z(), 0.2, 1e-6) << c.what;
        // Wherever the node is placed, the hot spot is drawn there, whatever the scale and tilt.
        node->position = QVector3D(0.3f, -0.1f, 0.2f);
        node->rotation = QQuaternion::fromAxisAndAngle(0, 0, 1, 25);
        EXPECT_TRUE(qFuzzyCompare(node->localTransform().map(node->pivot), node->position)) << c.what;
    }
    EXPECT_FALSE(SceneSetup::makeCursorNode(QImage(), CursorInfo{}, 1080, 1));
}

TEST(WatermarkSizing, HeightByFrameShapeAndScale) {
    struct Case {
        const char* what;
        float frameAspect, imageAspect, scale, height;
    };
    const float wide = 16.0f / 9;
    const Case cases[] = {
        {"square logo on 16:9", wide, 1, 1, 0.05f},
        {"at scale 2", wide, 1, 2, 0.10f},
        {"raised to the floor", wide, 1, 0.1f, 0.03f},
        {"a 40:1 banner is as wide as the frame", wide, 40, 1, wide / 40},
        {"portrait frame", 0.5625f, 1, 1, 0.045f},
        {"near-square frame", 1.2f, 1, 1, 0.05f},
        {"square-ish frame below 1", 0.9f, 1, 1, 0.045f},
        {"very wide frame", 2.4f, 1, 1, 0.06f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(calculateWatermarkHeight(c.frameAspect, c.imageAspect, c.scale), c.height, 1e-6) << c.what;
}

TEST(WatermarkSizing, PositionsByPreset) {
    using WPos = WatermarkPlacement::Position;
    const float a = 16.0f / 9;
    const float w = 0.05f, h = 0.05f;
    struct Case {
        const char* what;
        float frameAspect;
        WPos position;
        std::optional<QPointF> custom;
        QVector2D expected;
    };
    const Case cases[] = {
        {"top left", a, WPos::TopLeft, {}, {-a / 2 + w / 2 + 0.4f * h, 0.5f - h / 2 - 0.4f * h}},
        {"top right", a, WPos::TopRight, {}, {a / 2 - w / 2 - 0.4f * h, 0.5f - h / 2 - 0.4f * h}},
        {"bottom left", a, WPos::BottomLeft, {}, {-a / 2 + w / 2 + 0.4f * h, -0.5f + h / 2 + 0.4f * h}},
        {"bottom right", a, WPos::BottomRight, {}, {a / 2 - w / 2 - 0.4f * h, -0.5f + h / 2 + 0.4f * h}},
        {"portrait margins", 0.5625f, WPos::BottomLeft, {}, {-0.5625f / 2 + w / 2 + 0.5f * h, -0.5f + h / 2 + 0.3f * h}},
        {"custom centre", a, WPos::Custom, QPointF(0.25, 0.75), {(0.25f - 0.5f) * a, -0.25f}},
        {"custom (0, 0) touches the top-left corner", a, WPos::Custom, QPointF(0, 0), {-a / 2 + w / 2, 0.5f - h / 2}},
        {"custom without a centre is bottom right", a, WPos::Custom, {}, {a / 2 - w / 2 - 0.4f * h, -0.5f + h / 2 + 0.4f * h}},
    };
    for (const Case& c : cases) {
        WatermarkPlacement placement;
        placement.position = c.position;
        placement.customPosition = c.custom;
        const QVector3D p = calculateWatermarkPosition(c.frameAspect, w, h, placement);
        EXPECT_NEAR(p.x(), c.expected.x(), 1e-6) << c.what;
        EXPECT_NEAR(p.y(), c.expected.y(), 1e-6) << c.what;
        EXPECT_EQ(p.z(), 8) << c.what;
    }
}

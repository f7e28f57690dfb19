// Where things land in rendered frames, checked by number: the card's rectangle and corners,
// the shadow program's values, the camera's anchors, shapes and mirroring, the cursor's hot
// spot, the watermark's place and opacity, and upright backgrounds.

#include "library/dynamic_background_renderer.h"
#include "render/scene_test_trees.h"
#include "render/test_renderers.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace qv::test {
namespace {

const QColor green(0, 255, 0);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

QImage solidFrame(QColor color, QSize size = {64, 36}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QColor pixel(const QImage& image, QPointF point) {
    return image.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
}

bool near(QColor actual, QColor expected, int tolerance = 2) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

std::string describe(QColor color) {
    return color.name().toStdString();
}

#define EXPECT_COLOR(image, point, expected)                                                           \
    EXPECT_TRUE(near(pixel(image, point), expected))                                                   \
        << "at (" << (point).x() << ", " << (point).y() << "): " << describe(pixel(image, point)) << " instead of " \
        << describe(expected)

TEST(RenderGeometryTest, CardCoversItsScaledRectangle) {
    const QSize size(320, 180);
    const QImage screen = solidFrame(red);
    for (double scale : {0.8, 1.0, 0.5}) {
        SCOPED_TRACE(scale);
        TestScene scene({.backgroundColor = green, .scale = scale, .cornerRadius = 0, .shadowSize = 0});
        const QImage frame = offscreenRenderer(size).renderImage(scene.tree, framesOf(screen));
        const double halfWidth = 160 * scale;
        const double halfHeight = 90 * scale;
        const double left = 160 - halfWidth, right = 160 + halfWidth, top = 90 - halfHeight, bottom = 90 + halfHeight;
        // Each edge: the pixel just inside shows the screen, the one just outside the background.
        EXPECT_COLOR(frame, QPointF(left + 0.5, 90), red);
        EXPECT_COLOR(frame, QPointF(right - 0.5, 90), red);
        EXPECT_COLOR(frame, QPointF(160, top + 0.5), red);
        EXPECT_COLOR(frame, QPointF(160, bottom - 0.5), red);
        // Square corners: the corner pixels themselves are the screen's.
        EXPECT_COLOR(frame, QPointF(left + 0.5, top + 0.5), red);
        EXPECT_COLOR(frame, QPointF(right - 0.5, bottom - 0.5), red);
        if (scale < 1) {
            EXPECT_COLOR(frame, QPointF(left - 0.5, 90), green);
            EXPECT_COLOR(frame, QPointF(right + 0.5, 90), green);
            EXPECT_COLOR(frame, QPointF(160, top - 0.5), green);
            EXPECT_COLOR(frame, QPointF(160, bottom + 0.5), green);
        }
    }
}

TEST(RenderGeometryTest, CornerRadiusCutsCornersInProportionToTheCardHeight) {
    const QSize size(320, 180);
    const QImage screen = solidFrame(red);
    // Radius r cuts corners of r / 256 of the card's height: 144 px high at scale 0.8.
    for (double radius : {40.0, 128.0}) {
        SCOPED_TRACE(radius);
        TestScene scene({.backgroundColor = green, .cornerRadius = radius, .shadowSize = 0});
        const QImage frame = offscreenRenderer(size).renderImage(scene.tree, framesOf(screen));
        const double r = 144 * radius / 256;
        // On the diagonal from the corner, the curve lies at r (1 − 1/√2) from both edges.
        const double cut = r * (1 - 1 / std::sqrt(2.0));
        EXPECT_COLOR(frame, QPointF(32 + cut - 2, 18 + cut - 2), green);
        EXPECT_COLOR(frame, QPointF(32 + cut + 2, 18 + cut + 2), red);
        EXPECT_COLOR(frame, QPointF(288 - cut + 1, 162 - cut + 1), green);
        EXPECT_COLOR(frame, QPointF(288 - cut - 3, 162 - cut - 3), red);
        EXPECT_COLOR(frame, QPointF(160, 18.5), red);
    }
}

// The card shadow over a white frame, without the card: the frame's linear value is the program's output.
class ShadowValuesTest : public ::testing::Test {
protected:
    static QImage render(const CardLook& look) {
        TestScene scene(look);
        return offscreenRenderer(size).renderImage(scene.tree, {});
    }
    static double value(const QImage& image, QPointF point) { return linearFromByte(pixel(image, point).red()); }

    static constexpr QSize size{1920, 1080};
};

TEST_F(ShadowValuesTest, DefaultShadowHasItsReferenceValues) {
    const QImage frame = render({.backgroundColor = Qt::white, .card = false});
    // One texture unit of the shadow plane: 1.2 × 1080 px down, 1.2 × 1920 px across.
    const double v = 1.2 * 1080;
    const double u = 1.2 * 1920;
    const struct {
        const char* where;
        QPointF point;
        double expected;
    } samples[] = {
        {"0.005 below the bottom edge", {960.5, 972 + 0.005 * v}, 0.549},
        {"0.005 above the top edge", {960.5, 108 - 0.005 * v}, 0.743},
        {"0.005 right of the right edge", {1728 + 0.005 * u, 540.5}, 0.639},
        {"inside the card", {960.5, 540.5}, 1.0},
        {"0.06 below the bottom edge", {960.5, 972 + 0.06 * v}, 1.0},
    };
    for (const auto& sample : samples)
        EXPECT_NEAR(value(frame, sample.point), sample.expected, 0.01) << sample.where;

    // Never darker than 1 − opacity.
    int darkest = 255;
    for (int y = 0; y < frame.height(); y += 3)
        for (int x = 0; x < frame.width(); x += 3)
            darkest = std::min(darkest, frame.pixelColor(x, y).red());
    EXPECT_GE(linearFromByte(darkest), 0.5 - 0.005);
}

TEST_F(ShadowValuesTest, ElevationBelowTheGateDrawsNoShadow) {
    const QImage frame = render({.backgroundColor = Qt::white, .card = false, .shadowSize = 0.00009, .shadowOpacity = 1});
    for (int y = 0; y < frame.height(); y += 7)
        for (int x = 0; x < frame.width(); x += 7)
            ASSERT_EQ(frame.pixelColor(x, y).red(), 255) << x << ", " << y;
}

class CameraPlacementTest : public ::testing::Test {
protected:
    static QImage render(const CameraLook& look, CameraBox* box, const QImage& camera) {
        TestScene scene({.backgroundColor = green, .card = false, .shadowSize = 0});
        *box = scene.addCamera({look});
        return offscreenRenderer(size).renderImage(scene.tree, framesOf({}, camera));
    }
    static constexpr QSize size{640, 360};
};

TEST_F(CameraPlacementTest, EachAnchorKeepsTheMarginToTheNearestEdges) {
    const QImage camera = solidFrame(blue, {64, 48});
    for (const char* anchor : {"topLeft", "topCenter", "topRight", "middleLeft", "middleCenter", "middleRight",
                               "bottomLeft", "bottomCenter", "bottomRight"}) {
        SCOPED_TRACE(anchor);
        CameraBox box;
        const QImage frame =
            render({.shape = "square", .position = anchor, .cornerRadius = 0, .shadowSize = 0}, &box, camera);
        const QPointF centre = pixelOf(box.centre, size);
        const double halfWidth = box.width / 2 * size.height();
        const double halfHeight = box.height / 2 * size.height();
        EXPECT_NEAR(halfHeight, 54, 0.01); // 0.3 of the frame height
        EXPECT_COLOR(frame, centre, blue);
        EXPECT_COLOR(frame, centre + QPointF(-halfWidth + 1, 0), blue);
        EXPECT_COLOR(frame, centre + QPointF(halfWidth - 1, 0), blue);
        EXPECT_COLOR(frame, centre + QPointF(0, -halfHeight + 1), blue);
        EXPECT_COLOR(frame, centre + QPointF(0, halfHeight - 1), blue);
        EXPECT_COLOR(frame, centre + QPointF(-halfWidth - 1, 0), green);
        EXPECT_COLOR(frame, centre + QPointF(halfWidth + 1, 0), green);
        EXPECT_COLOR(frame, centre + QPointF(0, -halfHeight - 1), green);
        EXPECT_COLOR(frame, centre + QPointF(0, halfHeight + 1), green);
        const QString position = anchor;
        if (position.startsWith("top")) {
            EXPECT_NEAR(centre.y() - halfHeight, 0.05 * 360, 0.01);
        }
        if (position.endsWith("Left")) {
            EXPECT_NEAR(centre.x() - halfWidth, 0.05 * 360, 0.01);
        }
    }
}

TEST_F(CameraPlacementTest, ShapesCutTheirVisibleWidthFromThePicture) {
    // A 21:9 camera: "horizontal" shows a 16:9 part, "original" all of it.
    const QImage camera = solidFrame(blue, {84, 36});
    const double cameraAspect = 84.0 / 36.0;
    const struct {
        const char* shape;
        double visibleAspect;
    } shapes[] = {{"circle", 1}, {"square", 1}, {"vertical", 0.5625}, {"horizontal", 16.0 / 9.0}, {"original", cameraAspect}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.shape);
        CameraBox box;
        const QImage frame = render({.shape = shape.shape, .position = "middleCenter", .cameraAspect = cameraAspect,
                                     .cornerRadius = 0, .shadowSize = 0},
                                    &box, camera);
        int run = 0;
        for (int x = 0; x < size.width(); ++x)
            run += near(frame.pixelColor(x, 180), blue, 40);
        EXPECT_NEAR(run, shape.visibleAspect * 0.3 * size.height(), 1.5);
        // A circle leaves the corners of its box empty; a square with radius 0 fills them.
        const QPointF corner = pixelOf(box.centre, size) + QPointF(box.width / 2 * 360 - 3, box.height / 2 * 360 - 3);
        EXPECT_COLOR(frame, corner, QString(shape.shape) == "circle" ? green : blue);
    }
}

TEST_F(CameraPlacementTest, MirroringFlipsThePictureInPlace) {
    const QImage camera = makeCameraFrame({64, 48}); // orange left half, teal right half
    const QColor orange("#F97316");
    const QColor teal("#0D9488");
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        CameraBox box;
        const QImage frame = render({.shape = "original", .position = "bottomRight", .cameraAspect = 4.0 / 3.0,
                                     .mirrored = mirrored, .shadowSize = 0},
                                    &box, camera);
        const QPointF centre = pixelOf(box.centre, size);
        const double quarter = box.width / 4 * size.height();
        EXPECT_COLOR(frame, centre - QPointF(quarter, 0), mirrored ? teal : orange);
        EXPECT_COLOR(frame, centre + QPointF(quarter, 0), mirrored ? orange : teal);
        EXPECT_COLOR(frame, centre + QPointF(box.width / 2 * 360 + 1, 0), green);
    }
}

TEST(RenderGeometryTest, CursorHotSpotStaysAtItsPositionWhateverScaleAndTilt) {
    const QSize size(640, 360);
    // A 32 × 32 cursor whose hot spot (12, 12) is the middle of a magenta block off the image centre.
    QImage cursor(32, 32, QImage::Format_ARGB32);
    cursor.fill(Qt::transparent);
    QPainter(&cursor).fillRect(QRect(9, 9, 6, 6), Qt::magenta);
    const QColor magenta(255, 0, 255);
    for (double scale : {1.0, 3.0}) {
        for (double angle : {0.0, 35.0, -60.0}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", angle " << angle);
            TestScene scene({.backgroundColor = Qt::white, .shadowSize = 0});
            const QPointF position(0.4, -0.2);
            scene.addCursor({.image = cursor, .hotSpot = {12, 12}, .inputHeight = 180, .position = position,
                             .scale = scale, .angleDegrees = angle});
            const QImage frame = offscreenRenderer(size).renderImage(scene.tree, framesOf(solidFrame(Qt::white)));
            // The card is scaled by 0.8 about the centre, so its point p is at 0.8 p in the scene.
            EXPECT_COLOR(frame, pixelOf(position * 0.8, size), magenta);
        }
    }
}

TEST(RenderGeometryTest, WatermarkSitsInItsCornerAtItsOpacity) {
    const QSize size(640, 360);
    const QImage logo = solidFrame(Qt::black, {80, 40});
    for (const char* corner : {"topLeft", "topRight", "bottomLeft", "bottomRight"}) {
        SCOPED_TRACE(corner);
        TestScene scene({.backgroundColor = Qt::white, .card = false, .shadowSize = 0});
        const QRectF rect = scene.addWatermark({.image = logo, .position = corner, .scale = 2, .opacity = 0.5});
        const QImage frame = offscreenRenderer(size).renderImage(scene.tree, {});
        // Height 0.1 of the frame at scale 2 on 16:9; margins 0.4 of the height.
        EXPECT_NEAR(rect.height(), 0.1, 1e-6);
        const QPointF centre = pixelOf(rect.center(), size);
        // Half-transparent black over white: half the linear light.
        EXPECT_NEAR(linearFromByte(pixel(frame, centre).red()), 0.5, 0.01);
        const QPointF outside = pixelOf(QPointF(rect.center().x(), rect.center().y() > 0 ? rect.top() - 0.01 : rect.bottom() + 0.01), size);
        EXPECT_COLOR(frame, outside, QColor(Qt::white));
        EXPECT_NEAR(std::min(rect.left() + 16.0 / 18, 16.0 / 18 - rect.right()), 0.04, 1e-5);
    }
}

TEST(RenderGeometryTest, BackgroundsAreDrawnUprightAndInTheirColour) {
    const QSize size(320, 180);
    DynamicBackgroundRenderer generator{QSizeF(size)};
    generator.setBackgroundType(BackgroundType::Gradient);
    generator.setGradientStyle(*GradientStyle::fromString("90:FF0000-0|0000FF-100"));
    TestScene gradient({.background = generator.updateBackground(), .card = false, .shadowSize = 0});
    const QImage vertical = offscreenRenderer(size).renderImage(gradient.tree, {});
    EXPECT_GT(pixel(vertical, {160, 2}).red(), pixel(vertical, {160, 2}).blue());  // red on top
    EXPECT_LT(pixel(vertical, {160, 177}).red(), pixel(vertical, {160, 177}).blue());

    generator.setBackgroundType(BackgroundType::Color);
    generator.setSolidColorName("#FFD966");
    TestScene color({.background = generator.updateBackground(), .card = false, .shadowSize = 0});
    const QImage solid = offscreenRenderer(size).renderImage(color.tree, {});
    EXPECT_COLOR(solid, QPointF(5, 5), QColor("#FFD966"));
    EXPECT_COLOR(solid, QPointF(315, 175), QColor("#FFD966"));
}

} // namespace
} // namespace qv::test

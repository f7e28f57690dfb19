#include "ui/sidebar/camera_shape_picker.h"
#include "ui/sidebar/focus_point_geometry.h"
#include "ui/sidebar/sidebar_tab.h"
#include "ui/sidebar/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace qv;

namespace {

float floatFromBits(quint32 bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

TEST(SidebarValueText, TruncatesTowardZeroInTheRowsPrecision) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        QString text;
        const char* expected;
    } cases[] = {
        {percentText(0.0), "0%"},
        {percentText(1.0), "100%"},
        {percentText(0.999), "99%"},
        {percentText(0.3), "30%"},
        {percentText(0.57), "56%"},  // double: 56.99999…
        {percentText(0.57f), "57%"}, // single precision: exactly 57
        {percentText(0.3f), "30%"},
        {percentText(-0.005), "0%"},
        {percentText(nan), "–"},
        {percentText(1e300), "9223372036854775807%"},
        {integerText(4.0), "4"},
        {integerText(99.9), "99"},
        {integerText(20.7), "20"},
        {integerText(-infinity), "–"},
        {integerText(-1e300), "-9223372036854775808"},
        {twoDecimalText(0.5), "0.50"},
        {twoDecimalText(0.8), "0.80"},
        {oneDecimalText(2.0), "2.0"},
        {oneDecimalText(5.55), "5.5"},
        {degreesText(sidebarPi / 8.0f), "22°"},
        {degreesText(0.0f), "0°"},
        {degreesText(float(1.5707963267948966)), "90°"},
        {degreesText(1.0f), "57°"},
        {degreesText(std::numeric_limits<float>::infinity()), "–"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected));
}

TEST(SidebarValueText, ThePanelsPiIsTheFloatBelowPi) {
    EXPECT_EQ(sidebarPi, floatFromBits(0x40490FDA));
    EXPECT_EQ(sidebarPi / 8.0f, floatFromBits(0x3EC90FDA));
}

TEST(SidebarNames, RawNamesAreExactAndCaseSensitive) {
    for (SidebarTab tab : sidebarTabs)
        EXPECT_EQ(sidebarTabFromRawName(QString::fromLatin1(rawName(tab))), tab);
    for (const char* other : {"Background", "", "watermark", "audio "})
        EXPECT_FALSE(sidebarTabFromRawName(QString::fromLatin1(other))) << other;
    for (CameraShape shape : cameraShapes)
        EXPECT_EQ(cameraShapeFromRawName(QString::fromLatin1(rawName(shape))), shape);
    EXPECT_FALSE(cameraShapeFromRawName(QStringLiteral("Circle")));
    EXPECT_EQ(symbolName(CameraShape::Original), QStringLiteral("xmark.circle.fill"));
    const char* const order[] = {"background", "cursor", "camera", "watermarks", "audio"};
    for (std::size_t k = 0; k < sidebarTabs.size(); ++k)
        EXPECT_STREQ(rawName(sidebarTabs[k]), order[k]);
}

TEST(FocusPointGeometryTest, AVideoWithoutAUsableSizeIsTakenAsFullHd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double width, height;
        QSizeF expected;
    } cases[] = {
        {320, 180, {320, 180}}, {0, 1080, {1920, 1080}},      {1920, 0, {1920, 1080}},
        {-5, 10, {1920, 1080}}, {nan, 1080, {1920, 1080}},    {1920, infinity, {1920, 1080}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FocusPointGeometry::videoSize(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST(FocusPointGeometryTest, CanvasGridPointsAndSnapshot) {
    // 16:9 in a taller space: full width, centred vertically; in a wider one: full height.
    EXPECT_EQ(FocusPointGeometry::canvasRect({320, 400}, {1920, 1080}), QRectF(0, 110, 320, 180));
    EXPECT_EQ(FocusPointGeometry::canvasRect({500, 180}, {1920, 1080}), QRectF(90, 0, 320, 180));

    const QList<QLineF> grid = FocusPointGeometry::gridLines({400, 200});
    ASSERT_EQ(grid.size(), 6);
    EXPECT_EQ(grid[0], QLineF(100, 0, 100, 200));
    EXPECT_EQ(grid[2], QLineF(300, 0, 300, 200));
    EXPECT_EQ(grid[3], QLineF(0, 50, 400, 50));
    EXPECT_EQ(grid[5], QLineF(0, 150, 400, 150));
    EXPECT_TRUE(FocusPointGeometry::gridLines({400, 200}, 1).isEmpty());

    // Beyond an edge the point is pinned to it.
    EXPECT_EQ(FocusPointGeometry::normalisedAt({-40, 500}, {400, 200}), QPointF(0, 1));
    EXPECT_EQ(FocusPointGeometry::normalisedAt({100, 50}, {400, 200}), QPointF(0.25, 0.25));
    EXPECT_EQ(FocusPointGeometry::videoPoint({0.5, 0.5}, {1920, 1080}), QPointF(960, 540));
    EXPECT_EQ(FocusPointGeometry::readoutCentre({355, 200}), QPointF(275, 20));

    EXPECT_EQ(FocusPointGeometry::snapshotSize({320, 180}), QSize(1920, 1080));
    EXPECT_EQ(FocusPointGeometry::snapshotSize({1000, 1000}), QSize(1080, 1080));
}

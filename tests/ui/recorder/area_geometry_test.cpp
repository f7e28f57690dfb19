#include "ui/recorder/area_geometry.h"
#include "ui/recorder/aspect_ratio.h"
#include "ui/recorder/recording_alerts.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

using H = AreaResizeHandle;

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

TEST(AreaGeometry, HandlesAreHitInListOrderWithinFivePointsOfTheirPoint) {
    const QRectF r(100, 100, 200, 100); // y up: the top edge is y 200
    struct Case { QPointF point; H expected; };
    const Case cases[] = {
        {{100, 200}, H::topLeft},  {{200, 200}, H::top},    {{300, 200}, H::topRight}, {{300, 150}, H::right},
        {{300, 100}, H::bottomRight}, {{200, 100}, H::bottom}, {{100, 100}, H::bottomLeft}, {{100, 150}, H::left},
        {{105, 195}, H::topLeft},  {{95, 205}, H::topLeft}, {{106, 200}, H::none},     {{200, 150}, H::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreaGeometry::handleAt(r, c.point), c.expected) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(AreaGeometry::handleAt(std::nullopt, {100, 200}), H::none);
    // Tiny selections: the first handle in list order wins.
    EXPECT_EQ(AreaGeometry::handleAt(QRectF(0, 0, 4, 4), {2, 2}), H::topLeft);
}

TEST(AreaGeometry, ResizeStepsFollowTheHandleTableWithAMinimumEdgeOfTwentyPoints) {
    const QRectF r(100, 100, 100, 80);
    const std::optional<double> free;
    struct Case { H handle; QPointF delta; std::optional<double> ratio; QRectF expected; };
    const Case cases[] = {
        {H::right, {-100, 0}, free, {100, 100, 20, 80}},          // right handle past the left edge
        {H::right, {30, 7}, free, {100, 100, 130, 80}},
        {H::top, {5, 10}, free, {100, 100, 100, 90}},
        {H::topRight, {10, 10}, free, {100, 100, 110, 90}},
        {H::topLeft, {10, 10}, free, {110, 100, 90, 90}},
        {H::topLeft, {500, 0}, free, {180, 100, 20, 80}},         // bounded by the width before
        {H::bottom, {0, 10}, free, {100, 110, 100, 70}},
        {H::bottom, {0, -10}, free, {100, 90, 100, 90}},
        {H::bottomRight, {10, 10}, free, {100, 110, 110, 70}},
        {H::bottomLeft, {10, 10}, free, {110, 110, 90, 70}},
        {H::left, {-10, 0}, free, {90, 100, 110, 80}},
        {H::left, {500, 0}, free, {100, 100, 20, 80}},
        {H::right, {60, 0}, 2.0, {100, 100, 160, 80}},
        {H::top, {0, 20}, 2.0, {100, 100, 200, 100}},
        {H::bottom, {0, -20}, 2.0, {100, 80, 200, 100}},
        {H::topLeft, {-20, 0}, 2.0, {80, 100, 120, 60}},
        {H::bottomLeft, {-20, 0}, 2.0, {80, 100, 120, 60}},
        {H::left, {1000, 0}, 16.0 / 9.0, {100, 100, 20, 11.25}}, // far right with 16:9
        {H::none, {10, 10}, free, {100, 100, 100, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.handle));
        expectRect(AreaGeometry::resized(r, c.handle, c.delta, c.ratio), c.expected);
    }
    // Further steps to the right leave the minimal rectangle as it is.
    const QRectF minimal = AreaGeometry::resized(r, H::left, {1000, 0}, 16.0 / 9.0);
    expectRect(AreaGeometry::resized(minimal, H::left, {50, 0}, 16.0 / 9.0), minimal);
}

// A handle stops at the display's edge: the capture records one display, so the selection
// never says more than is recorded. The pointer's way past the edge is not taken.
TEST(AreaGeometry, HandlesStopAtTheDisplaysEdges) {
    const QSizeF display(1280, 800);
    const QRectF r(340, 175, 600, 450); // y up: the top edge is y 625, the right one x 940
    const std::optional<double> free;
    const double ratio = 4.0 / 3.0, upTo = 625 * ratio; // 4:3 stopped by the top edge
    struct Case { const char* what; H handle; QPointF delta; std::optional<double> ratio; QRectF expected; QPointF taken; };
    const Case cases[] = {
        {"right, inside", H::right, {200, 0}, free, {340, 175, 800, 450}, {200, 0}},
        {"right, onto the next display", H::right, {660, 0}, free, {340, 175, 940, 450}, {340, 0}},
        {"left, past the left edge", H::left, {-400, 0}, free, {0, 175, 940, 450}, {-340, 0}},
        {"top, past the top", H::top, {0, 300}, free, {340, 175, 600, 625}, {0, 175}},
        {"bottom, past the bottom", H::bottom, {0, -300}, free, {340, 0, 600, 625}, {0, -175}},
        {"top right, past both", H::topRight, {500, 500}, free, {340, 175, 940, 625}, {340, 175}},
        {"bottom left, past the left only", H::bottomLeft, {-400, -50}, free, {0, 125, 940, 500}, {-340, -50}},
        {"right 4:3, stopped by the top", H::right, {660, 0}, ratio, {340, 175, upTo, 625}, {upTo - 600, 0}},
        {"top left 4:3, stopped by the top", H::topLeft, {-400, 0}, ratio, {940 - upTo, 175, upTo, 625}, {600 - upTo, 0}},
        {"right 4:3, inside", H::right, {60, 0}, ratio, {340, 175, 660, 495}, {60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AreaGeometry::BoundedResize step = AreaGeometry::resizedWithin(r, c.handle, c.delta, c.ratio, 16, display);
        EXPECT_NEAR(step.selection.x(), c.expected.x(), 1e-6);
        EXPECT_NEAR(step.selection.y(), c.expected.y(), 1e-6);
        EXPECT_NEAR(step.selection.width(), c.expected.width(), 1e-6);
        EXPECT_NEAR(step.selection.height(), c.expected.height(), 1e-6);
        EXPECT_NEAR(step.taken.x(), c.taken.x(), 1e-6);
        EXPECT_NEAR(step.taken.y(), c.taken.y(), 1e-6);
        EXPECT_TRUE(QRectF(QPointF(0, 0), display).contains(step.selection));
    }

    // A remembered rectangle is put on the display as it is now.
    struct KeptCase { QRectF remembered, expected; };
    const KeptCase kept[] = {
        {{100, 100, 600, 450}, {100, 100, 600, 450}},
        {{1000, 700, 600, 450}, {680, 350, 600, 450}},
        {{200, 100, 1500, 300}, {0, 100, 1280, 300}},
        {{-50, 10, 2000, 900}, {0, 0, 1280, 800}},
    };
    for (const KeptCase& c : kept)
        expectRect(AreaGeometry::keptWithin(c.remembered, display), c.expected);
}

TEST(AreaGeometry, MovesAndDrawsStayInsideTheView) {
    const QSizeF view(1440, 900);
    struct MoveCase { QPointF offset; QRectF expected; };
    const QRectF r(100, 100, 200, 100);
    const MoveCase moves[] = {
        {{50, 20}, {150, 120, 200, 100}},
        {{-500, 0}, {0, 100, 200, 100}},
        {{5000, 0}, {1240, 100, 200, 100}},
        {{0, -500}, {100, 0, 200, 100}},
        {{0, 5000}, {100, 800, 200, 100}},
    };
    for (const MoveCase& c : moves)
        expectRect(AreaGeometry::moved(r, c.offset, view), c.expected);

    struct DrawCase { QPointF anchor, point; std::optional<double> ratio; QRectF expected; };
    const DrawCase draws[] = {
        {{100, 100}, {300, 150}, 1.0, {100, 100, 200, 200}},
        {{100, 100}, {150, 300}, 1.0, {100, 100, 200, 200}},
        {{300, 150}, {100, 100}, std::nullopt, {100, 100, 200, 50}},
        {{1400, 100}, {1500, 200}, std::nullopt, {1340, 100, 100, 100}}, // beyond the right edge
        {{-50, -50}, {10, 10}, std::nullopt, {0, 0, 60, 60}},
        {{100, 100}, {100, 100}, std::nullopt, {100, 100, 0, 0}},        // no minimum size
    };
    for (const DrawCase& c : draws)
        expectRect(AreaGeometry::drawn(c.anchor, c.point, c.ratio, view), c.expected);
}

// The selection never gets smaller than what the recording takes: a drawn one grows away
// from its anchor, a handle keeps the edges it does not move, a locked ratio grows both edges.
TEST(AreaGeometry, SelectionsKeepTheLeastRecordableEdge) {
    const QSizeF view(1440, 900);
    const double m = 16;
    struct DrawCase { QPointF anchor, point; std::optional<double> ratio; QRectF expected; };
    const DrawCase draws[] = {
        {{100, 100}, {103, 103}, std::nullopt, {100, 100, 16, 16}},
        {{100, 100}, {97, 97}, std::nullopt, {84, 84, 16, 16}},
        {{100, 100}, {100, 100}, std::nullopt, {100, 100, 16, 16}},
        {{100, 100}, {300, 103}, std::nullopt, {100, 100, 200, 16}},
        {{100, 100}, {110, 103}, 16.0 / 9.0, {100, 100, 16 * 16.0 / 9.0, 16}},
        {{1439, 100}, {1440, 101}, std::nullopt, {1424, 100, 16, 16}}, // at the right edge
    };
    for (const DrawCase& c : draws)
        expectRect(AreaGeometry::drawn(c.anchor, c.point, c.ratio, view, m), c.expected);

    struct ResizeCase { H handle; QPointF delta; std::optional<double> ratio; QRectF expected; };
    const QRectF r(100, 100, 100, 100);
    const double wide = 21.0 / 9.0, thin = 20 / wide; // the 20-point step's height at 21:9
    const ResizeCase resizes[] = {
        {H::right, {-200, 0}, std::nullopt, {100, 100, 20, 100}}, // 20 points stand
        {H::left, {200, 0}, wide, {120 - 16 * wide, 100, 16 * wide, 16}},
        {H::bottomRight, {-200, 0}, wide, {100, 100 + thin - 20 + thin - 16, 16 * wide, 16}},
        {H::topRight, {-200, 0}, wide, {100, 100, 16 * wide, 16}},
    };
    for (const ResizeCase& c : resizes)
        expectRect(AreaGeometry::resized(r, c.handle, c.delta, c.ratio, m), c.expected);

    const QSizeF typed = AreaGeometry::atLeast({3, 3}, m, std::nullopt);
    EXPECT_EQ(typed, QSizeF(16, 16));
    const QSizeF locked = AreaGeometry::atLeast({20, 20 / (21.0 / 9.0)}, m, 21.0 / 9.0);
    EXPECT_NEAR(locked.height(), 16, 1e-9);
    EXPECT_NEAR(locked.width() / locked.height(), 21.0 / 9.0, 1e-9);
}

TEST(AreaGeometry, TypedSizesAreFittedToTheDisplay) {
    struct Case { QPointF origin; QSizeF requested; QSizeF display; std::optional<double> ratio; QSizeF expected; };
    const Case cases[] = {
        {{100, 0}, {5000, 450}, {1440, 900}, std::nullopt, {1340, 450}},
        {{0, 0}, {3200, 1800}, {1920, 1080}, 16.0 / 9.0, {1920, 1080}},
        {{0, 0}, {1280, 720}, {1920, 1080}, 16.0 / 9.0, {1280, 720}},
        {{0, 500}, {1280, 720}, {1920, 1080}, 16.0 / 9.0, {1280 * 580.0 / 720, 580}},
        {{100, 100}, {600, 450}, {1440, 900}, std::nullopt, {600, 450}},
    };
    for (const Case& c : cases) {
        const QSizeF fitted = AreaGeometry::fittedSize(c.origin, c.requested, c.display, c.ratio);
        EXPECT_NEAR(fitted.width(), c.expected.width(), 1e-6);
        EXPECT_NEAR(fitted.height(), c.expected.height(), 1e-6);
    }
}

TEST(AreaGeometry, ControlBarGoesBelowThenAboveThenInsideAndStaysInTheVisibleFrame) {
    const QRectF visible(0, 0, 1440, 870); // y up: a panel takes the top 30 points
    const QSizeF bar(600, 36);
    struct Case { QRectF selection; QPointF expected; };
    const Case cases[] = {
        {{420, 225, 600, 450}, {420, 179}},             // centred below
        {{420, 30, 600, 450}, {420, 490}},              // no room below: 10 above
        {{420, 20, 600, 840}, {420, 20 + (840 - 36) / 2.0}}, // no room either: centred inside
        {{20, 300, 100, 100}, {10, 254}},               // bar wider than the selection at the left
        {{1400, 300, 30, 30}, {1440 - 600 - 10, 254}},  // right margin
    };
    for (const Case& c : cases) {
        const QPointF origin = AreaGeometry::barOrigin(c.selection, bar, visible);
        EXPECT_DOUBLE_EQ(origin.x(), c.expected.x());
        EXPECT_DOUBLE_EQ(origin.y(), c.expected.y());
    }
}

TEST(AreaGeometry, RecordedAreaIsTheSelectionOnTheDisplayAndNeverEmpty) {
    const QSizeF display(1280, 800);
    struct Case { QRectF selection; std::optional<QRectF> expected; };
    const Case cases[] = {
        {{100, 100, 600, 450}, QRectF(100, 100, 600, 450)},
        {{1000, 700, 600, 450}, QRectF(1000, 700, 280, 100)},
        {{-50.5, 10.2, 100, 100}, QRectF(0, 10, 49, 100)},
        {{100.5, 100.5, 200, 150.75}, QRectF(101, 101, 200, 150)}, // as large as the bar's 200 × 150
        {{746.5, 0.4, 533.5, 799.6}, QRectF(747, 0, 533, 799)},
        {{1300, 100, 100, 100}, std::nullopt},
        {{100, 100, 0, 0}, std::nullopt},
        {{100, 100, 0.5, 300}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QRectF> area = AreaGeometry::recordedArea(c.selection, display);
        ASSERT_EQ(area.has_value(), c.expected.has_value());
        if (area)
            expectRect(*area, *c.expected);
    }
}

TEST(AreaGeometry, ConvertsBetweenQtAndSelectionCoordinatesOnce) {
    // A 600 × 450 rectangle 100 points below the top of an 800-point display.
    const QRectF qt(50, 100, 600, 450);
    const QRectF up = AreaGeometry::fromTopLeft(qt, 800);
    expectRect(up, {50, 250, 600, 450});
    expectRect(AreaGeometry::toTopLeft(up, 800), qt);
    EXPECT_EQ(AreaGeometry::fromTopLeft(QPointF(10, 0), 800), QPointF(10, 800));
}

// An alert during a recording goes to the display's middle unless that covers the control bar;
// then beside the bar, on a side where it fits; never over the bar, always on the display.
TEST(ControlBarAlert, StandsInTheMiddleElseBesideTheBarOnTheDisplay) {
    const QRect display(0, 0, 1280, 800);
    const QSize alert(440, 200);
    struct Case {
        const char* bar;
        QRect barRect;
        QRect available;
        QPoint expected;
    };
    const Case cases[] = {
        {"at the left edge", QRect(0, 230, 50, 340), display, QPoint(419, 299)},
        {"in the middle", QRect(615, 230, 50, 340), display, QPoint(689, 299)},
        {"right of the middle, no room on its right", QRect(800, 230, 50, 340), display, QPoint(336, 299)},
        {"on a narrow display", QRect(200, 100, 50, 340), QRect(0, 0, 500, 800), QPoint(29, 464)},
        {"on a display to the right", QRect(1280 + 615, 230, 50, 340), display.translated(1280, 0), QPoint(1969, 299)},
    };
    for (const Case& c : cases) {
        const QPoint placed = ControlBarAlert::placeClearOf(c.barRect, alert, c.available);
        EXPECT_EQ(placed, c.expected) << c.bar;
        const QRect frame(placed, alert);
        EXPECT_FALSE(frame.intersects(c.barRect)) << c.bar;
        EXPECT_TRUE(c.available.contains(frame)) << c.bar;
    }
}

TEST(TypedSize, WholeNumbersOnly) {
    struct Case { const char* text; std::optional<qint64> expected; };
    const Case cases[] = {
        {"640", 640}, {"+640", 640}, {"-5", -5}, {"0", 0}, {"", std::nullopt}, {"+", std::nullopt},
        {"12a", std::nullopt}, {" 12", std::nullopt}, {"1.5", std::nullopt}, {"١٢", std::nullopt},
        {"9223372036854775807", 9223372036854775807LL}, {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()}, {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedSize::parseWholeNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(TypedSize, TypedEdgesAndRatiosSetTheOtherEdge) {
    const QSize current(600, 450);
    struct Case { const char* text; bool width; AspectRatio ratio; std::optional<QSize> expected; };
    const Case cases[] = {
        {"1280", true, AspectRatio::r16_9, QSize(1280, 720)},
        {"1280", true, AspectRatio::r9_16, QSize(1280, 2275)},
        {"300", false, AspectRatio::r4_3, QSize(400, 300)},
        {"+640", true, AspectRatio::free, QSize(640, 450)},
        {"640", false, AspectRatio::free, QSize(600, 640)},
        {"abc", true, AspectRatio::free, std::nullopt},
        {"0", true, AspectRatio::free, std::nullopt},
        {"-20", false, AspectRatio::r1_1, std::nullopt},
        {"", false, AspectRatio::free, std::nullopt},
        {"99999999999", true, AspectRatio::free, QSize(std::numeric_limits<int>::max(), 450)},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<double> r = widthToHeight(c.ratio);
        EXPECT_EQ(c.width ? TypedSize::afterTypedWidth(text, current, r) : TypedSize::afterTypedHeight(text, current, r),
                  c.expected)
            << c.text;
    }
    EXPECT_EQ(TypedSize::afterRatio({1280, 1000}, AspectRatio::r16_9), QSize(1280, 720));
    EXPECT_EQ(TypedSize::afterRatio({1280, 1000}, AspectRatio::r9_16), QSize(1280, 2275));
    EXPECT_EQ(TypedSize::afterRatio({1280, 1000}, AspectRatio::free), std::nullopt);
}

TEST(AspectRatio, MenuOrderAndRawValues) {
    QStringList titles;
    for (AspectRatio ratio : allAspectRatios())
        titles << rawValue(ratio);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("自定义"), "21:9", "16:9", "9:16", "4:3", "3:4", "1:1"}));
    for (AspectRatio ratio : allAspectRatios())
        EXPECT_EQ(aspectRatioFromRaw(rawValue(ratio)), ratio);
    EXPECT_EQ(aspectRatioFromRaw("16:10"), std::nullopt);
    EXPECT_DOUBLE_EQ(*widthToHeight(AspectRatio::r9_16), 0.5625);
}

} // namespace
} // namespace qv

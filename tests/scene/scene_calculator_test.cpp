#include "scene/scene_calculator.h"
#include "scene/spring_physics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;

namespace {

MouseEvent event(double t, MouseEventType type, double x = 0, double y = 0, const char* cursor = "arrow") {
    return {QPointF(x, y), t, type, QString::fromLatin1(cursor)};
}

QList<PointTS> still(int count, double fps, double x = 100, double y = 100) {
    QList<PointTS> samples;
    for (int i = 0; i < count; ++i)
        samples.append({x, y, "arrow", i / fps, false});
    return samples;
}

QList<PointTSWithVelocity> pathAt(const QList<PointTS>& samples) {
    QList<PointTSWithVelocity> path;
    for (const PointTS& s : samples)
        path.append({s.x, 0, s.y, 0, s.cursorName, s.timestamp, s.isPressed});
    return path;
}

TimelineZoomGroup block(double start, double end, float zoom, bool disabled = false) {
    TimelineZoomGroup b;
    b.startTime = start;
    b.endTime = end;
    b.zoom = zoom;
    b.isDisabled = disabled;
    return b;
}

const QSizeF frame1000x500(1000, 500);

} // namespace

TEST(Resampling, EachFrameTakesTheEventTheSearchReachesFirst) {
    using T = MouseEventType;
    struct Case {
        const char* what;
        QList<MouseEvent> events;
        double frames, fps;
        QList<double> expectedX;
    };
    const Case cases[] = {
        {"exact hits, then the last event", {event(0, T::MouseMoved, 1), event(0.1, T::MouseMoved, 2)}, 3, 10, {1, 2, 2}},
        {"the event before t although the next is nearer",
         {event(0, T::MouseMoved, 1), event(0.1, T::MouseMoved, 2), event(0.55, T::MouseMoved, 3)}, 2, 2, {1, 2}},
        {"a tie between neighbours takes the later",
         {event(0.4, T::MouseMoved, 1), event(0.6, T::MouseMoved, 2), event(1.0, T::MouseMoved, 3),
          event(2.0, T::MouseMoved, 4)},
         2, 2, {1, 2}},
        {"a frame count of 2.9 gives two frames", {event(0, T::MouseMoved, 5)}, 2.9, 60, {5, 5}},
        {"no frames", {event(0, T::MouseMoved, 5)}, 0, 60, {}},
        {"a negative frame count", {event(0, T::MouseMoved, 5)}, -3, 60, {}},
        {"an infinite frame count", {event(0, T::MouseMoved, 5)}, INFINITY, 60, {}},
        {"no events", {}, 10, 60, {}},
    };
    for (const Case& c : cases) {
        const QList<PointTS> samples = SceneCalculator::resampleEvents(c.events, c.frames, c.fps);
        ASSERT_EQ(samples.size(), c.expectedX.size()) << c.what;
        for (qsizetype i = 0; i < samples.size(); ++i) {
            EXPECT_EQ(samples[i].x, c.expectedX[i]) << c.what << " frame " << i;
            EXPECT_DOUBLE_EQ(samples[i].timestamp, i / c.fps) << c.what;
        }
    }
}

TEST(Resampling, PressedStateFollowsTheLeftButton) {
    using T = MouseEventType;
    const QList<MouseEvent> events{event(0, T::MouseMoved), event(1, T::LeftMouseDown), event(2, T::LeftMouseDragged),
                                   event(3, T::LeftMouseUp), event(4, T::RightMouseDown)};
    const QList<PointTS> samples = SceneCalculator::resampleEvents(events, 5, 1);
    const bool expected[] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(samples[i].isPressed, expected[i]) << i;
}

TEST(Resampling, ShortCursorShapesAreFlicker) {
    // Times in steps of 1/32 s are exact, so run lengths compare exactly with 0.1 s.
    const auto run = [](std::initializer_list<std::pair<const char*, int>> names) {
        QList<PointTS> samples;
        for (const auto& [name, count] : names)
            for (int i = 0; i < count; ++i)
                samples.append({0, 0, QString::fromLatin1(name), samples.size() / 32.0, false});
        return samples;
    };
    const auto names = [](const QList<PointTS>& samples) {
        QStringList result;
        for (const PointTS& s : samples)
            result.append(s.cursorName);
        return result.join(' ');
    };
    struct Case {
        const char* what;
        QList<PointTS> samples;
        QString expected;
    };
    const Case cases[] = {
        {"0.0625 s of iBeam between arrows", run({{"arrow", 4}, {"iBeam", 2}, {"arrow", 4}}),
         "arrow arrow arrow arrow arrow arrow arrow arrow arrow arrow"},
        {"0.125 s of iBeam stays", run({{"arrow", 4}, {"iBeam", 4}, {"arrow", 5}}),
         "arrow arrow arrow arrow iBeam iBeam iBeam iBeam arrow arrow arrow arrow arrow"},
        {"a short first run keeps its name", run({{"iBeam", 2}, {"arrow", 5}}),
         "iBeam iBeam arrow arrow arrow arrow arrow"},
        {"a short last run takes the last long run's name", run({{"arrow", 5}, {"iBeam", 4}, {"crosshair", 1}}),
         "arrow arrow arrow arrow arrow iBeam iBeam iBeam iBeam iBeam"},
        {"relabelled runs never become the fallback",
         run({{"arrow", 4}, {"iBeam", 1}, {"crosshair", 1}, {"pointingHand", 5}}),
         "arrow arrow arrow arrow arrow arrow pointingHand pointingHand pointingHand pointingHand pointingHand"},
        {"a last run measures to its last sample", run({{"arrow", 4}, {"iBeam", 4}, {"pointingHand", 4}}),
         "arrow arrow arrow arrow iBeam iBeam iBeam iBeam iBeam iBeam iBeam iBeam"},
    };
    for (Case c : cases) {
        SceneCalculator::filterCursorFlicker(c.samples, 0.1);
        EXPECT_EQ(names(c.samples).toStdString(), c.expected.toStdString()) << c.what;
    }
}

TEST(PlaneMapping, VideoPixelsOnThePlane) {
    const PlaneMapping mapping{1920, 1080, 1920, 1080, float(1920.0 / 1080.0), 1};
    struct Case {
        double x, y, planeX, planeY;
    };
    const Case cases[] = {
        {960, 540, 0, 0}, {0, 0, -0.8888889, 0.5}, {1920, 1080, 0.8888889, -0.5}, {480, 810, -0.4444444, -0.25},
    };
    for (const Case& c : cases) {
        const ScenePoint p = mapping.toPlane(c.x, c.y);
        EXPECT_NEAR(p.x, c.planeX, 1e-6) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.planeY, 1e-6);
        EXPECT_NEAR(p.z, 0.001, 1e-12);
    }
}

TEST(AutomaticZoom, StretchesOfActivity) {
    using T = MouseEventType;
    struct Case {
        const char* what;
        QList<MouseEvent> events;
        qsizetype samples;
        QList<FrameRange> ranges;
    };
    const Case cases[] = {
        {"two clicks exactly 4.3 s apart share a block", {event(1.0, T::LeftMouseDown), event(5.3, T::LeftMouseDown)},
         600, {{60, 318}}},
        {"4.31 s apart they do not", {event(1.0, T::LeftMouseDown), event(5.31, T::LeftMouseDown)}, 600,
         {{60, 60}, {318, 318}}},
        {"moves, releases, right presses and key releases are no activity",
         {event(1, T::MouseMoved), event(2, T::LeftMouseUp), event(3, T::RightMouseDown), event(4, T::RightMouseUp),
          event(5, T::KeyUp), event(6, T::Other)},
         600, {}},
        {"right and other drags and keys are", {event(1, T::RightMouseDragged), event(7, T::OtherMouseDragged),
                                                event(14, T::KeyDown)},
         1200, {{60, 60}, {420, 420}, {840, 840}}},
        {"activity after the last sample maps onto it", {event(30, T::LeftMouseDown)}, 600, {{599, 599}}},
        {"without samples there are no ranges", {event(1, T::LeftMouseDown)}, 0, {}},
    };
    for (const Case& c : cases) {
        const AutoZoomRanges found = SceneCalculator::autoZoomRanges(c.events, c.samples, 4.3, 60);
        EXPECT_EQ(QList<FrameRange>(found.ranges.begin(), found.ranges.end()), c.ranges) << c.what;
    }
    EXPECT_TRUE(SceneCalculator::autoZoomRanges({event(1, T::KeyDown)}, 600, 0, 60).ranges.empty());
    EXPECT_TRUE(SceneCalculator::autoZoomRanges({event(1, T::KeyDown)}, 600, 4.3, 0).ranges.empty());
}

TEST(AutomaticZoom, BlocksLeadAndTrailBySecondsClippedToTheVideo) {
    const QList<PointTS> samples = still(600, 60); // 10 s
    struct Case {
        const char* what;
        std::vector<FrameRange> ranges;
        QList<std::pair<double, double>> times;
    };
    const Case cases[] = {
        {"a click at 0.3 s", {{18, 18}}, {{0, 1.3}}},
        {"a key in the last second", {{570, 590}}, {{8.5, 9.7}}},
        {"only the first start and the last end are clipped", {{10, 20}, {200, 599}}, {{0, 1.3333333}, {2.3333333, 9.7}}},
    };
    for (const Case& c : cases) {
        const std::vector<float> zooms(c.ranges.size(), 2.0f);
        const QList<TimelineZoomGroup> blocks = SceneCalculator::makeZoomGroups(samples, c.ranges, zooms, 9.7);
        ASSERT_EQ(blocks.size(), c.times.size()) << c.what;
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            EXPECT_NEAR(blocks[i].startTime, c.times[i].first, 1e-6) << c.what;
            EXPECT_NEAR(blocks[i].endTime, c.times[i].second, 1e-6) << c.what;
            EXPECT_EQ(blocks[i].zoom, 2.0f);
            EXPECT_FALSE(blocks[i].isManual || blocks[i].isDisabled || blocks[i].scalePoint);
            EXPECT_EQ(blocks[i].id.size(), 36);
            EXPECT_EQ(blocks[i].id, blocks[i].id.toUpper());
        }
    }
}

TEST(ClampCenter, MovesTowardTheCentreOntoTheAllowedRectangle) {
    struct Case {
        const char* what;
        QPointF point;
        double zoom;
        QPointF expected;
    };
    const Case cases[] = {
        {"inside stays", {300, 200}, 2, {300, 200}},
        {"on the edge stays", {250, 125}, 2, {250, 125}},
        {"along the line, not axis by axis", {0, 50}, 2, {250, 150}},
        {"through the top edge", {480, 0}, 2, {490, 125}},
        {"straight above the centre", {500, -100}, 2, {500, 125}},
        {"zoom 1 allows only the centre", {0, 50}, 1, {500, 250}},
        {"zoom below 1 too", {900, 400}, 0.5, {500, 250}},
        {"a point at the centre at zoom 1", {500, 250}, 1, {500, 250}},
    };
    for (const Case& c : cases) {
        const QPointF result = SceneCalculator::clampCenter(c.point, c.zoom, frame1000x500);
        EXPECT_TRUE(std::isfinite(result.x()) && std::isfinite(result.y())) << c.what;
        EXPECT_NEAR(result.x(), c.expected.x(), 1e-9) << c.what;
        EXPECT_NEAR(result.y(), c.expected.y(), 1e-9) << c.what;
    }
}

TEST(FollowSegments, TheFocusMovesOnlyWhenTheCursorLeavesTheBox) {
    auto samples = [](QList<QPointF> points) {
        QList<PointTS> result;
        for (const QPointF& p : points)
            result.append({p.x(), p.y(), "arrow", result.size() / 60.0, false});
        return result;
    };
    // Zoom 2 in 1000 × 500: the box is 425 × 212.5; around (500, 250) x may reach 712.5, excluded.
    struct Case {
        const char* what;
        QList<PointTS> samples;
        FrameRange range;
        std::vector<ZoomGroup> expected;
    };
    const Case cases[] = {
        {"stays inside: one segment at the first position", samples({{500, 250}, {600, 300}, {400, 200}}), {0, 2},
         {{0, 2, {500, 250}, 2}}},
        {"the box's right edge is outside", samples({{500, 250}, {600, 250}, {712.5, 250}}), {0, 2},
         {{0, 1, {500, 250}, 2}, {2, 2, {712.5, 250}, 2}}},
        {"earlier segments are clamped, the last keeps its sample", samples({{0, 50}, {900, 450}, {900, 450}}), {0, 2},
         {{0, 0, {250, 150}, 2}, {1, 2, {900, 450}, 2}}},
        {"a one-frame block", samples({{10, 20}, {30, 40}}), {1, 1}, {{1, 1, {30, 40}, 2}}},
        {"a block starting at the last sample", samples({{10, 20}, {30, 40}}), {1, 5}, {{1, 1, {30, 40}, 2}}},
        {"a block past the samples has none", samples({{10, 20}}), {3, 5}, {}},
        {"a negative start begins at frame 0", samples({{500, 250}, {500, 250}}), {-4, 1}, {{0, 1, {500, 250}, 2}}},
    };
    for (const Case& c : cases) {
        const auto lists = SceneCalculator::cameraFollowSegments(c.samples, {c.range}, {2.0f}, frame1000x500);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0], c.expected) << c.what;
    }
}

TEST(CameraPath, TargetsAreClampedFociInsideBlocksAndSamplesOutside) {
    QList<PointTS> samples = still(10, 60, 10, 10);
    const std::vector<std::vector<ZoomGroup>> segments{{{0, 4, {0, 50}, 2}}, {{3, 6, {900, 400}, 3}}};

    QList<PointTSWithVelocity> path = pathAt(samples);
    SceneCalculator::cameraPath(segments, samples, path, 0, frame1000x500);
    // Frames 0–4 look at the first range's focus, clamped for zoom 2 (the first writer wins).
    EXPECT_EQ(path[1].x, SpringPhysics::springStep(250, 250, 1 / 60.0, Springs::cameraPath, 0).position);
    EXPECT_DOUBLE_EQ(path[4].x, 250);
    // Frames 5 and 6 are the second range's, clamped for its zoom 3 (frames 3 and 4 were claimed
    // first). Frame 7 onwards is outside every range: its target is the sample, unclamped.
    const double dt = 1 / 60.0;
    const SpringStep x5 = SpringPhysics::springStep(path[4].x, SceneCalculator::clampCenter({900, 400}, 3, frame1000x500).x(),
                                                    dt, Springs::cameraPath, path[4].xv);
    EXPECT_DOUBLE_EQ(path[5].x, x5.position);
    const SpringStep x7 = SpringPhysics::springStep(path[6].x, 10, dt, Springs::cameraPath, path[6].xv);
    EXPECT_DOUBLE_EQ(path[7].x, x7.position);

    // From a start index on only: earlier samples are left as they are.
    QList<PointTSWithVelocity> partial = pathAt(samples);
    SceneCalculator::cameraPath(segments, samples, partial, 6, frame1000x500);
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(partial[i].x, 10) << i;
    EXPECT_NE(partial[7].x, 10);
}

TEST(ZoomEvaluation, BlocksEaseInHoldAndEaseOut) {
    const double fps = 60;
    const QList<PointTS> samples = still(900, fps, 700, 300);
    const QList<PointTSWithVelocity> path = pathAt(samples);
    const auto at = [&](const QList<TimelineZoomGroup>& blocks, double t) {
        const auto frame = std::min<qsizetype>(qsizetype(t * fps), path.size() - 1);
        return SceneCalculator::evaluateZoom(path[frame], blocks, path, frame1000x500, fps, t);
    };
    const double ease05 = SpringPhysics::springStep(0, 1, 0.5, Springs::zoomEase, 0).position;
    ASSERT_NEAR(ease05, 0.95759, 1e-5);
    const double ease10 = SpringPhysics::springStep(0, 1, 1.0, Springs::zoomEase, 0).position;

    struct Case {
        const char* what;
        QList<TimelineZoomGroup> blocks;
        double t;
        ZoomState expected;
    };
    TimelineZoomGroup manual = block(2, 10, 2);
    manual.isManual = true;
    manual.scalePoint = QPointF(300, 200);
    TimelineZoomGroup manualWithoutPoint = block(2, 10, 2);
    manualWithoutPoint.isManual = true;
    const Case cases[] = {
        {"outside every block", {block(2, 10, 2)}, 1.0, {500, 250, 1, 1}},
        {"inside a disabled block only", {block(2, 10, 2, true)}, 5.0, {500, 250, 1, 1}},
        {"0.5 s into a 2× block", {block(2, 10, 2)}, 2.5,
         {500 + 200 * ease05, 250 + 50 * ease05, 1 + ease05, 1 + 0.5 * ease05}},
        {"holding", {block(2, 10, 2)}, 5.0, {700, 300, 2, 1.5}},
        {"0.5 s into the ease out", {block(2, 10, 2)}, 9.5,
         {700 - 200 * ease05, 300 - 50 * ease05, 2 - ease05, 1.5 - 0.5 * ease05}},
        {"a manual block looks at its own point", {manual}, 5.0, {300, 200, 2, 1.5}},
        {"a manual block without a point follows the path", {manualWithoutPoint}, 5.0, {700, 300, 2, 1.5}},
        {"zoom 1 keeps the centre", {block(2, 10, 1)}, 5.0, {500, 250, 1, 1.5}},
        {"touching blocks: the earlier in the list wins", {block(4, 5, 3), block(5, 9, 2)}, 5.0,
         {500 + 200 * ease10, 250 + 50 * ease10, 1 + 2 * ease10, 1 + 0.5 * ease10}},
    };
    for (const Case& c : cases) {
        const ZoomState state = at(c.blocks, c.t);
        EXPECT_NEAR(state.zoom, c.expected.zoom, 1e-9) << c.what;
        EXPECT_NEAR(state.cameraScale, c.expected.cameraScale, 1e-9) << c.what;
        EXPECT_NEAR(state.focusX, c.expected.focusX, 1e-6) << c.what;
        EXPECT_NEAR(state.focusY, c.expected.focusY, 1e-6) << c.what;
    }
    const ZoomState halfIn = at({block(2, 10, 2)}, 2.5);
    EXPECT_NEAR(halfIn.zoom, 1.9576, 1e-4);
    EXPECT_NEAR(halfIn.cameraScale, 1.4788, 1e-4);
}

TEST(ZoomEvaluation, TheEaseInTargetIsThePathAtTheEndOfTheEase) {
    QList<PointTS> samples = still(600, 60, 500, 250);
    samples[180].x = 650; // frame of 2.0 + 1.0 s
    const QList<PointTSWithVelocity> path = pathAt(samples);
    const double t = 2.5;
    const double ease = SpringPhysics::springStep(0, 1, 0.5, Springs::zoomEase, 0).position;
    const ZoomState state = SceneCalculator::evaluateZoom(path[150], {block(2, 8, 2)}, path, frame1000x500, 60, t);
    EXPECT_NEAR(state.focusX, 500 + 150 * ease, 1e-9);
}

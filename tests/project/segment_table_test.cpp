#include "project/segment_table.h"
#include "project/timeline_retiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv;

namespace {

TimelineGroup segment(QString id, double start, double end, double originalStart, double originalEnd, float speed = 1) {
    TimelineGroup g;
    g.id = std::move(id);
    g.startTime = start;
    g.endTime = end;
    g.originalStartTime = originalStart;
    g.originalEndTime = originalEnd;
    g.speed = speed;
    return g;
}

// [0, 2] [2, 6] [6, 10] at speed 1, source equal to timeline.
QList<TimelineGroup> threeSegments() {
    return {segment("A", 0, 2, 0, 2), segment("B", 2, 6, 2, 6), segment("C", 6, 10, 6, 10)};
}

TimelineZoomGroup zoomBlock(double start, double end) {
    TimelineZoomGroup block;
    block.id = QStringLiteral("Z%1-%2").arg(start).arg(end);
    block.startTime = start;
    block.endTime = end;
    block.zoom = 2;
    return block;
}

struct Span {
    double start;
    double end;
};

struct ZoomCase {
    Span before;
    std::optional<Span> after; // nothing: deleted
};

// Runs one zoom block through the table operation and compares its fate.
void expectZoomCases(const std::vector<ZoomCase>& cases, const std::function<void(SegmentTable&)>& operation) {
    for (const ZoomCase& c : cases) {
        SegmentTable table{threeSegments(), {zoomBlock(c.before.start, c.before.end)}};
        operation(table);
        SCOPED_TRACE(testing::Message() << "zoom block [" << c.before.start << ", " << c.before.end << "]");
        if (!c.after) {
            EXPECT_TRUE(table.scenes.isEmpty());
            continue;
        }
        ASSERT_EQ(table.scenes.size(), 1);
        EXPECT_DOUBLE_EQ(table.scenes[0].startTime, c.after->start);
        EXPECT_DOUBLE_EQ(table.scenes[0].endTime, c.after->end);
        EXPECT_EQ(table.scenes[0].zoom, 2.0f);
    }
}

MouseEvent eventAt(double timestamp, double x = 0) {
    return MouseEvent{QPointF(x, 0), timestamp, MouseEventType::MouseMoved, QStringLiteral("arrow")};
}

QList<double> timestamps(const QList<MouseEvent>& events) {
    QList<double> result;
    for (const MouseEvent& event : events)
        result.append(event.timestamp);
    return result;
}

} // namespace

TEST(SegmentTable, SkipRemovesTheSegmentAndClosesTheGap) {
    SegmentTable table{threeSegments(), {}};
    ASSERT_EQ(table.skipSegment("B", true), SegmentEditOutcome::Applied);
    const QList<TimelineGroup> expected{segment("A", 0, 2, 0, 2), segment("C", 2, 6, 6, 10)};
    EXPECT_EQ(table.timeline, expected);
    EXPECT_DOUBLE_EQ(table.timeline.last().endTime, 6);
}

TEST(SegmentTable, SkipRemapsZoomBlocks) {
    expectZoomCases({{{1, 3}, Span{1, 2}},
                     {{3, 5}, std::nullopt},
                     {{5, 8}, Span{2, 4}},
                     {{7, 9}, Span{3, 5}},
                     {{1, 8}, Span{1, 4}},
                     {{0, 2}, Span{0, 2}},
                     {{2, 6}, std::nullopt}},
                    [](SegmentTable& table) { table.skipSegment("B", true); });
}

TEST(SegmentTable, SkipThatAsksForNothingChangesNothing) {
    const SegmentTable original{threeSegments(), {zoomBlock(3, 5)}};
    for (const auto& [id, state, outcome] : std::vector<std::tuple<QString, bool, SegmentEditOutcome>>{
             {"B", false, SegmentEditOutcome::Unchanged}, {"missing", true, SegmentEditOutcome::NotFound}}) {
        SegmentTable table = original;
        EXPECT_EQ(table.skipSegment(id, state), outcome);
        EXPECT_EQ(table.timeline, original.timeline);
        EXPECT_EQ(table.scenes, original.scenes);
    }
}

TEST(SegmentTable, SpeedChangeStretchesTheSegmentAndShiftsTheRest) {
    SegmentTable table{threeSegments(), {}};
    ASSERT_EQ(table.changeSpeed("B", 2), SegmentEditOutcome::Applied);
    const QList<TimelineGroup> expected{segment("A", 0, 2, 0, 2), segment("B", 2, 4, 2, 6, 2), segment("C", 4, 8, 6, 10)};
    EXPECT_EQ(table.timeline, expected);

    ASSERT_EQ(table.changeSpeed("B", 0.5f), SegmentEditOutcome::Applied);
    EXPECT_DOUBLE_EQ(table.timeline[1].endTime, 10);
    EXPECT_DOUBLE_EQ(table.timeline[2].startTime, 10);
    EXPECT_DOUBLE_EQ(table.timeline[2].endTime, 14);
}

TEST(SegmentTable, SpeedChangeRemapsZoomBlocksAndDropsShortOnes) {
    expectZoomCases({{{3, 5}, std::nullopt},   // [2.5, 3.5]: shorter than 2 s
                     {{1, 8}, Span{1, 6}},
                     {{0, 1.5}, Span{0, 1.5}}, // ends before the segment: kept although short
                     {{7, 8.5}, std::nullopt}, // shifted to [5, 6.5] only, but short
                     {{7, 10}, Span{5, 8}}},
                    [](SegmentTable& table) { table.changeSpeed("B", 2); });
}

TEST(SegmentTable, ZoomBlockOfExactlyTwoSecondsSurvivesASpeedChange) {
    SegmentTable table{threeSegments(), {zoomBlock(2, 6)}};
    table.changeSpeed("B", 2);
    ASSERT_EQ(table.scenes.size(), 1);
    EXPECT_DOUBLE_EQ(table.scenes[0].startTime, 2);
    EXPECT_DOUBLE_EQ(table.scenes[0].endTime, 4);
}

TEST(SegmentTable, SameSpeedKeepsValuesButDropsShortBlocksAfterTheSegmentStart) {
    expectZoomCases({{{3, 4}, std::nullopt}, {{7, 8}, std::nullopt}, {{0, 1}, Span{0, 1}}, {{6, 9}, Span{6, 9}}},
                    [](SegmentTable& table) {
                        table.changeSpeed("B", 1);
                        EXPECT_EQ(table.timeline, threeSegments());
                    });
}

TEST(SegmentTable, SpeedAtOrBelowZeroAndEmptyHalvesAreRefused) {
    for (const float speed : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SegmentTable table{threeSegments(), {zoomBlock(3, 5)}};
        EXPECT_EQ(table.changeSpeed("B", speed), SegmentEditOutcome::Refused) << speed;
        EXPECT_EQ(table.timeline, threeSegments());
        EXPECT_EQ(table.scenes.size(), 1);
    }
    // A segment read with speed 0 cannot be changed either: its length would be 0.
    SegmentTable zeroSpeed{{segment("Z", 0, 2, 0, 2, 0)}, {}};
    EXPECT_EQ(zeroSpeed.changeSpeed("Z", 2), SegmentEditOutcome::Refused);
    EXPECT_EQ(SegmentTable{}.changeSpeed("B", 2), SegmentEditOutcome::NotFound);

    SegmentTable table{threeSegments(), {}};
    const TimelineGroup empty = segment("E1", 2, 2, 2, 2);
    const TimelineGroup rest = segment("E2", 2, 6, 2, 6);
    EXPECT_FALSE(table.cutSegment("B", empty, rest));
    EXPECT_FALSE(table.cutSegment("B", rest, segment("E3", 6, 6, 6, 6)));
    EXPECT_EQ(table.timeline, threeSegments());
}

TEST(SegmentTable, CutOnlyFarEnoughFromBothEnds) {
    const struct {
        double t;
        bool cuts;
    } cases[] = {{2.4, false}, {2.5, true}, {3, true}, {5.5, true}, {5.6, false}, {10.5, false}, {-1, false}};
    const QList<TimelineGroup> timeline{segment("B", 2, 6, 2, 6)};
    for (const auto& c : cases)
        EXPECT_EQ(makeCutHalves(timeline, c.t).has_value(), c.cuts) << "t = " << c.t;
}

TEST(SegmentTable, CutAndItsUndo) {
    SegmentTable table{threeSegments(), {zoomBlock(3, 5)}};
    const auto cut = makeCutHalves(table.timeline, 3);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->original, threeSegments()[1]);
    EXPECT_EQ(cut->first.id.size(), 36);
    EXPECT_NE(cut->first.id, cut->second.id);
    EXPECT_NE(cut->first.id, "B");

    const auto ids = table.cutSegment("B", cut->first, cut->second);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->firstId, cut->first.id);
    ASSERT_EQ(table.timeline.size(), 4);
    TimelineGroup first = segment(ids->firstId, 2, 3, 2, 3);
    TimelineGroup second = segment(ids->secondId, 3, 6, 3, 6);
    EXPECT_EQ(table.timeline[1], first);
    EXPECT_EQ(table.timeline[2], second);
    EXPECT_EQ(table.scenes, QList<TimelineZoomGroup>{zoomBlock(3, 5)});

    // An undo whose second half is gone changes nothing.
    EXPECT_FALSE(table.undoCut(ids->firstId, "gone", cut->original));
    EXPECT_EQ(table.timeline.size(), 4);

    EXPECT_TRUE(table.undoCut(ids->firstId, ids->secondId, cut->original));
    EXPECT_EQ(table.timeline, threeSegments());
}

TEST(SegmentTable, CutOfASpedUpSegmentSplitsTheSourceInProportion) {
    const QList<TimelineGroup> timeline{segment("S", 2, 4, 2, 6, 2)};
    const auto cut = makeCutHalves(timeline, 3);
    ASSERT_TRUE(cut);
    EXPECT_DOUBLE_EQ(cut->first.originalStartTime, 2);
    EXPECT_DOUBLE_EQ(cut->first.originalEndTime, 4);
    EXPECT_DOUBLE_EQ(cut->second.originalStartTime, 4);
    EXPECT_DOUBLE_EQ(cut->second.originalEndTime, 6);
    EXPECT_EQ(cut->first.speed, 2.0f);
    EXPECT_EQ(cut->second.speed, 2.0f);
}

TEST(SegmentTable, VolumeChangesOnlyThatSegment) {
    SegmentTable table{threeSegments(), {zoomBlock(3, 5)}};
    EXPECT_EQ(table.setMicrophoneVolume("B", 0.5f), SegmentEditOutcome::Applied);
    EXPECT_EQ(table.setSystemVolume("C", 1.5f), SegmentEditOutcome::Applied); // unclamped
    EXPECT_EQ(table.setSystemVolume("missing", 0), SegmentEditOutcome::NotFound);
    QList<TimelineGroup> expected = threeSegments();
    expected[1].microphoneVolume = 0.5f;
    expected[2].systemVolume = 1.5f;
    EXPECT_EQ(table.timeline, expected);
    EXPECT_EQ(table.scenes, QList<TimelineZoomGroup>{zoomBlock(3, 5)});
}

TEST(TimelineRetiming, MouseEventsFollowSkipsAndSpeedChanges) {
    const QList<MouseEvent> original{eventAt(1), eventAt(3), eventAt(7), eventAt(10)};
    struct Case {
        const char* name;
        std::function<void(SegmentTable&)> edit;
        QList<double> expected;
    };
    const Case cases[] = {
        {"unchanged", [](SegmentTable&) {}, {1, 3, 7, 10}},
        {"skip B", [](SegmentTable& t) { t.skipSegment("B", true); }, {1, 3, 6}},
        {"speed 2 on B", [](SegmentTable& t) { t.changeSpeed("B", 2); }, {1, 2.5, 5, 8}},
        {"B skipped by flag", [](SegmentTable& t) { t.timeline[1].isSkipped = true; }, {1, 7, 10}},
    };
    for (const Case& c : cases) {
        SegmentTable table{threeSegments(), {}};
        c.edit(table);
        EXPECT_EQ(timestamps(retimeMouseEvents(original, table.timeline)), c.expected) << c.name;
    }
    EXPECT_EQ(retimeMouseEvents(original, {}), original);
}

TEST(TimelineRetiming, EventOnASegmentBorderAppearsOnceForEachSegment) {
    const auto retimed = retimeMouseEvents({eventAt(2, 5)}, threeSegments());
    EXPECT_EQ(timestamps(retimed), (QList<double>{2, 2}));
    EXPECT_EQ(retimed[0].position, QPointF(5, 0));
}

TEST(TimelineRetiming, EmptySourceRangePutsEventsAtTheSegmentStart) {
    const auto retimed = retimeMouseEvents({eventAt(4)}, {segment("E", 1, 3, 4, 4)});
    EXPECT_EQ(timestamps(retimed), (QList<double>{1}));
}

TEST(TimelineRetiming, SortingKeepsTheOrderOfEqualTimes) {
    QList<MouseEvent> events{eventAt(2, 1), eventAt(1, 2), eventAt(2, 3)};
    sortMouseEventsByTime(events);
    EXPECT_EQ(timestamps(events), (QList<double>{1, 2, 2}));
    EXPECT_EQ(events[1].position.x(), 1);
    EXPECT_EQ(events[2].position.x(), 3);
}

TEST(TimelineRetiming, CursorSamplesAtSixtyFramesPerSecond) {
    QList<PointTS> raw;
    for (int i = 0; i < 600; ++i)
        raw.append(PointTS{double(i), 0, QStringLiteral("arrow"), i / 60.0, false});

    // 1 s of timeline playing 2 s of source at speed 2: every second source frame.
    const auto doubled = resampleRawPoints(raw, {segment("S", 0, 1, 0, 2, 2)}, 60);
    ASSERT_EQ(doubled.size(), 60);
    for (int k = 0; k < 60; ++k) {
        EXPECT_EQ(doubled[k].x, 2 * k) << k;
        EXPECT_DOUBLE_EQ(doubled[k].timestamp, k / 60.0);
    }

    // Speed 1 takes consecutive frames; a skipped segment gives none; later segments keep
    // their timeline start.
    const auto consecutive = resampleRawPoints(raw, {segment("A", 0, 1, 2, 3), segment("B", 1, 2, 5, 6)}, 60);
    ASSERT_EQ(consecutive.size(), 120);
    EXPECT_EQ(consecutive[0].x, 120);
    EXPECT_EQ(consecutive[59].x, 179);
    EXPECT_EQ(consecutive[60].x, 300);
    EXPECT_DOUBLE_EQ(consecutive[60].timestamp, 1);
    QList<TimelineGroup> withSkip{segment("A", 0, 1, 2, 3), segment("B", 1, 1.5, 5, 5.5)};
    withSkip[0].isSkipped = true;
    const auto skipped = resampleRawPoints(raw, withSkip, 60);
    ASSERT_EQ(skipped.size(), 30);
    EXPECT_EQ(skipped.first().x, 300);
    EXPECT_DOUBLE_EQ(skipped.first().timestamp, 1);

    // Frames beyond the recorded samples are left out; a bad rate gives nothing.
    EXPECT_EQ(resampleRawPoints(raw, {segment("L", 0, 20, 0, 20)}, 60).size(), 600);
    EXPECT_TRUE(resampleRawPoints(raw, {segment("S", 0, 1, 0, 1)}, 0).isEmpty());
    EXPECT_TRUE(resampleRawPoints(raw, {}, 60).isEmpty());
}

#include "ui/common/hex_color.h"
#include "ui/timeline/timeline_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;
using namespace qv::timeline;

TEST(TimelineScale, LimitsFollowWidthAndDuration) {
    const struct {
        double width, duration;
        bool usable;
        double minimum, maximum;
    } cases[] = {
        {20, 10, false, 0.1, 1.0},         // not laid out yet
        {21, 10, true, 0.021, 10.0},       // at least 10
        {1000, 60, true, 1000.0 / 6000, 10.0},
        {3000, 5, true, 6.0, 15.0},        // width / 200 wins
        {3000, 2.5, true, 12.0, 15.0},
        {3000, 2, true, 15.0, 16.5},       // 10 % above the lower limit wins
        {1000, 0, false, 0.1, 1.0},        // no duration: no division by zero
    };
    for (const auto& c : cases) {
        const ScaleLimits limits = scaleLimits(c.width, c.duration);
        EXPECT_EQ(limits.usable, c.usable) << c.width << " / " << c.duration;
        EXPECT_NEAR(limits.minimum, c.minimum, 1e-9) << c.width << " / " << c.duration;
        EXPECT_NEAR(limits.maximum, c.maximum, 1e-9) << c.width << " / " << c.duration;
    }
}

TEST(TimelineScale, PinchStepsAreDampedAndClamped) {
    const struct {
        double magnification, base, expected;
    } cases[] = {
        {1.1, 1.0, 1.095}, // small: 0.95 of the change
        {1.4, 1.0, 1.3},   // medium: 0.75
        {2.0, 1.0, 1.55},  // large: 0.55
        {0.5, 1.0, 0.625},
        {1.2, 2.0, 2.38},  // from the scale the pinch began at
        {3.0, 4.0, 8.0},   // clamped to the upper limit
        {0.1, 0.4, 0.25},  // clamped to the lower limit
    };
    for (const auto& c : cases)
        EXPECT_NEAR(pinchScale(c.magnification, c.base, 0.25, 8.0), c.expected, 1e-9) << c.magnification;
}

TEST(TimelineRuler, IntervalKeepsLabelsApartOrCoversTheDuration) {
    const struct {
        double scale, duration, major;
        RulerLabelStyle style;
    } cases[] = {
        {1.0, 60, 1, RulerLabelStyle::Seconds},      // 100 points per second at once
        {0.1, 600, 10, RulerLabelStyle::Seconds},    // 10, 50, then 100 points
        {0.05, 3, 5, RulerLabelStyle::Seconds},      // 5 s covers the duration
        {0.01, 3600, 300, RulerLabelStyle::Minutes}, // 1 point per second
        {0.002, 3600, 600, RulerLabelStyle::Minutes},
        {0.0001, 36000, 3600, RulerLabelStyle::Hours},
    };
    for (const auto& c : cases) {
        const RulerInterval interval = rulerInterval(c.scale, c.duration);
        EXPECT_EQ(interval.major, c.major) << c.scale << " " << c.duration;
        EXPECT_EQ(interval.style, c.style) << c.scale << " " << c.duration;
    }
}

TEST(TimelineRuler, TicksStepByAFifthUpToAndIncludingTheDuration) {
    // 3 s at scale 0.05: 1 s steps, only 0 is major.
    QList<RulerTick> ticks = rulerTicks(0.05, 3, 0, 1e9);
    ASSERT_EQ(ticks.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(ticks[i].time, i);
        EXPECT_DOUBLE_EQ(ticks[i].x, i * 5);
        EXPECT_EQ(ticks[i].major, i == 0);
    }
    // Duration 0: one major tick at 0.
    ticks = rulerTicks(1, 0, 0, 1000);
    ASSERT_EQ(ticks.size(), 1);
    EXPECT_TRUE(ticks[0].major);
    // 60 s at scale 1: minor every 0.2 s, the last tick at 60 s is major.
    ticks = rulerTicks(1, 60, 0, 1e9);
    EXPECT_EQ(ticks.size(), 301);
    EXPECT_TRUE(ticks.last().major);
    EXPECT_DOUBLE_EQ(ticks.last().time, 60);
    // 2.9 s: the step that would pass the end is not drawn.
    ticks = rulerTicks(1, 2.9, 0, 1e9);
    EXPECT_NEAR(ticks.last().time, 2.8, 1e-9);
}

TEST(TimelineRuler, OnlyTheVisibleTicksOfALongTimeline) {
    // One hour at scale 10 is 3.6 million points; a 1000-point window holds a second of it.
    const QList<RulerTick> ticks = rulerTicks(10, 3600, 1'800'000, 1'801'000);
    EXPECT_EQ(ticks.size(), 6);
    EXPECT_DOUBLE_EQ(ticks.first().time, 1800);
    EXPECT_TRUE(ticks.first().major);
    for (const RulerTick& tick : ticks) {
        EXPECT_GE(tick.x, 1'800'000);
        EXPECT_LE(tick.x, 1'801'000);
    }
}

TEST(TimelineRuler, LabelsStandCentredBesideTheirTickAndInsideTheContent) {
    const struct {
        double tickX;
        double expectedLeft;
    } cases[] = {
        {0, 0},             // the first label: its centre would stand left of the start
        {8, 0},             // ends there exactly
        {100, 92},          // centred 4 right of its tick
        {600, 592},
        {684, 676},         // ends exactly at the content's end
        {690, 676},         // would pass it
        {700, 676},         // the last tick, at the end
    };
    for (const auto& c : cases) {
        const QRectF box = rulerLabelRect(c.tickX, QSizeF(24, 12), 700);
        EXPECT_DOUBLE_EQ(box.left(), c.expectedLeft) << c.tickX;
        EXPECT_DOUBLE_EQ(box.width(), 24) << c.tickX;
        EXPECT_DOUBLE_EQ(box.center().y(), 5) << c.tickX;
    }
}

TEST(TimelineRuler, LabelsReadHoursFromTheFirstHourOn) {
    const struct {
        double seconds;
        RulerLabelStyle style;
        const char* label;
    } cases[] = {
        {0, RulerLabelStyle::Seconds, "0:00"},
        {59.9, RulerLabelStyle::Seconds, "0:59"},
        {60, RulerLabelStyle::Seconds, "1:00"},
        {125, RulerLabelStyle::Minutes, "2:05"},
        {3599, RulerLabelStyle::Minutes, "59:59"},
        {3600, RulerLabelStyle::Minutes, "1:00:00"}, // not "0:00" again
        {3725, RulerLabelStyle::Minutes, "1:02:05"},
        {3725, RulerLabelStyle::Hours, "1:02:05"},
        {1800, RulerLabelStyle::Hours, "0:30:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatRulerTime(c.seconds, c.style), QString::fromLatin1(c.label)) << c.seconds;
}

TEST(TimelineTransport, ReadoutTruncatesAndKeepsMinutes) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00.00"},      {59.999, "0:59.99"},  {65.379, "1:05.37"}, {600, "10:00.00"},
        {3600, "60:00.00"},  {2.4, "0:02.40"},    {NAN, "--:--.--"},    {INFINITY, "--:--.--"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPlaybackTime(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(TimelineBlocks, LabelAndBadgeClassesByWidth) {
    const struct {
        double width;
        BlockLabel label;
        bool handles;
        VideoBadge badge;
    } cases[] = {
        {20, BlockLabel::None, false, VideoBadge::None},
        {30, BlockLabel::Icon, false, VideoBadge::None},
        {30.5, BlockLabel::Icon, false, VideoBadge::Icon},
        {59, BlockLabel::Icon, false, VideoBadge::Icon},
        {60, BlockLabel::Short, true, VideoBadge::Icon},
        {80, BlockLabel::Short, true, VideoBadge::Icons},
        {100, BlockLabel::Short, true, VideoBadge::Compact},
        {120, BlockLabel::Full, true, VideoBadge::Compact},
        {121, BlockLabel::Full, true, VideoBadge::Wide},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blockLabel(c.width), c.label) << c.width;
        EXPECT_EQ(hasResizeHandles(c.width), c.handles) << c.width;
        EXPECT_EQ(videoBadge(c.width), c.badge) << c.width;
    }
    EXPECT_EQ(volumePercent(0.7f), 70);
    EXPECT_EQ(volumePercent(0.255f), 25);
    EXPECT_EQ(volumePercent(0.0f), 0);
    EXPECT_EQ(speedText(10), QStringLiteral("10.0x"));
    EXPECT_EQ(speedText(1.5f), QStringLiteral("1.5x"));
    EXPECT_EQ(zoomText(2.0f), QStringLiteral("2.0x"));
}

// A muted source shows no volume of its own: its segments keep one for when it sounds again.
TEST(TimelineBlocks, VolumeBadgesShowAMutedSource) {
    const auto system = VolumeSource::System;
    const auto microphone = VolumeSource::Microphone;
    const struct {
        VolumeSource source;
        float volume;
        bool muted;
        VideoBadge badge;
        VolumeBadge shown;
    } cases[] = {
        {system, 1.0f, false, VideoBadge::Wide, {"speaker.wave.2.fill", "100%", false}},
        {system, 1.0f, true, VideoBadge::Wide, {"speaker.slash.fill", "muted", false}},
        {microphone, 0.7f, false, VideoBadge::Wide, {"mic.fill", "70%", false}},
        {microphone, 0.7f, true, VideoBadge::Wide, {"mic.slash.fill", "muted", false}},
        {system, 0.5f, false, VideoBadge::Compact, {"speaker.fill", "50", false}},
        {system, 0.5f, true, VideoBadge::Compact, {"speaker.slash.fill", "", false}},
        {microphone, 1.0f, true, VideoBadge::Compact, {"mic.slash.fill", "", false}},
        {system, 1.0f, false, VideoBadge::Icons, {"speaker.fill", "", false}},
        {microphone, 0.0f, false, VideoBadge::Icons, {"mic.fill", "", true}},
        {microphone, 1.0f, true, VideoBadge::Icons, {"mic.slash.fill", "", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.symbol.toStdString() + " " + std::to_string(c.volume));
        EXPECT_EQ(volumeBadge(c.source, c.volume, c.muted, c.badge), c.shown);
    }
}

TEST(TimelineBlocks, GhostBlockMetrics) {
    const struct {
        double scale, width, radius, line, font;
    } cases[] = {
        {1.0, 200, 4, 1, 18},
        {0.2, 40, 4, 1, 12},
        {0.05, 10, 1, 0.25, 10 / 1.5},
        {0.4, 80, 4, 1, 18},
    };
    for (const auto& c : cases) {
        const PreviewBlockMetrics metrics = previewBlockMetrics(2.0, c.scale);
        EXPECT_DOUBLE_EQ(metrics.width, c.width) << c.scale;
        EXPECT_DOUBLE_EQ(metrics.cornerRadius, c.radius) << c.scale;
        EXPECT_DOUBLE_EQ(metrics.lineWidth, c.line) << c.scale;
        EXPECT_NEAR(metrics.fontSize, c.font, 1e-9) << c.scale;
    }
}

TEST(TimelineTracks, GapsOfferRoomForANewBlock) {
    using Gaps = QList<TimelineGap>;
    const struct {
        const char* name;
        QList<Span> blocks;
        double duration;
        Gaps gaps;
    } cases[] = {
        {"empty track", {}, 30, {{0, 30}}},
        {"no leading gap, no trailing gap of exactly 2 s", {{0.5, 3}, {5.5, 8}}, 10, {{3, 5.3}}},
        {"2 s between blocks is enough", {{1, 3}, {5, 7}}, 10, {{3, 4.8}, {7, 10}}},
        {"any order", {{5, 7}, {1, 3}}, 10, {{3, 4.8}, {7, 10}}},
        {"leading gap", {{4, 6}}, 6, {{0, 3.8}}},
    };
    for (const auto& c : cases) {
        const Gaps gaps = trackGaps(c.blocks, c.duration);
        ASSERT_EQ(gaps.size(), c.gaps.size()) << c.name;
        for (qsizetype i = 0; i < gaps.size(); ++i) {
            EXPECT_NEAR(gaps[i].startTime, c.gaps[i].startTime, 1e-9) << c.name;
            EXPECT_NEAR(gaps[i].endTime, c.gaps[i].endTime, 1e-9) << c.name;
        }
    }
    const Gaps empty = trackGaps({}, 30);
    EXPECT_EQ(previewStart(empty, 10), 10.0);
    EXPECT_EQ(previewStart(empty, 29.5), 28.0); // pushed left to fit 2 s
    // Between blocks 2 s apart the gap ends 0.2 s short: the new block starts at the gap, not
    // inside the block before it.
    const Gaps between = trackGaps({{1, 3}, {5, 7}}, 10);
    EXPECT_EQ(previewStart(between, 4), 3.0);
    EXPECT_EQ(previewStart(between, 4.9), std::nullopt);
    EXPECT_EQ(previewStart(between, 8.5), 8.0);
}

TEST(TimelineDrags, AMoveStopsAtItsNeighbours) {
    const struct {
        double delta;
        Span expected;
    } cases[] = {
        {3, {12, 16}},   // asks 13–17
        {-5, {8, 12}},   // asks 5–9
        {1, {11, 15}},
        {0, {10, 14}},
    };
    for (const auto& c : cases) {
        const Span moved = clampMove({10, 14}, c.delta, 8, 16);
        EXPECT_DOUBLE_EQ(moved.first, c.expected.first) << c.delta;
        EXPECT_DOUBLE_EQ(moved.second, c.expected.second) << c.delta;
    }
}

TEST(TimelineDrags, AResizeKeepsTwoSecondsAndItsLimits) {
    const struct {
        const char* name;
        Span block;
        bool left;
        double edge, minTime, maxTime;
        Span expected;
    } cases[] = {
        {"left edge inside", {10, 13}, true, 10.5, 8, 12.9, {10.5, 13}},
        {"left edge stops at 2 s exactly", {10, 13}, true, 11.7, 8, 12.9, {11, 13}},
        {"left edge stops at the previous block", {10, 13}, true, 7, 8, 12.9, {8, 13}},
        {"right edge stops at 2 s exactly", {10, 13}, false, 11.2, 10.1, 20, {10, 12}},
        {"right edge stops at the next block", {10, 13}, false, 25, 10.1, 20, {10, 20}},
        {"a short block does not shrink", {10, 11}, false, 10.5, 10.1, 20, {10, 11}},
        {"a short block may grow", {10, 11}, false, 12, 10.1, 20, {10, 12}},
    };
    for (const auto& c : cases) {
        const Span resized = clampResize(c.block, c.left, c.edge, c.minTime, c.maxTime);
        EXPECT_DOUBLE_EQ(resized.first, c.expected.first) << c.name;
        EXPECT_DOUBLE_EQ(resized.second, c.expected.second) << c.name;
    }
}

TEST(TimelineGeometry, TimeAndPosition) {
    EXPECT_DOUBLE_EQ(xForTime(1.5, 2.0), 300);
    EXPECT_DOUBLE_EQ(timeForX(300, 2.0, 10), 1.5);
    EXPECT_DOUBLE_EQ(timeForX(-5, 2.0, 10), 0);
    EXPECT_DOUBLE_EQ(timeForX(5000, 2.0, 10), 10);
    EXPECT_DOUBLE_EQ(timeForX(10, 2.0, 0), 0);
    EXPECT_DOUBLE_EQ(playheadHeight(false, false), 108);
    EXPECT_DOUBLE_EQ(playheadHeight(true, false), 132);
}

TEST(HexColor, ReadsTheUsualFormsAndFallsBackToBlack) {
    const struct {
        const char* text;
        int red, green, blue, alpha;
    } cases[] = {
        {"#6366F1", 0x63, 0x66, 0xF1, 255},
        {"6366F1", 0x63, 0x66, 0xF1, 255},
        {"  #6366f1  ", 0x63, 0x66, 0xF1, 255},
        {"FFF", 255, 255, 255, 255},
        {"0F8", 0, 255, 136, 255},
        {"80FF0000", 255, 0, 0, 128},
        {"#12345", 0, 0, 0, 255},
        {"12GG34", 0, 0, 0x12, 255},
        {"", 0, 0, 0, 255},
        {"#zzzzzz", 0, 0, 0, 255},
    };
    for (const auto& c : cases) {
        const QColor color = colorFromHex(QString::fromLatin1(c.text));
        EXPECT_EQ(color.red(), c.red) << c.text;
        EXPECT_EQ(color.green(), c.green) << c.text;
        EXPECT_EQ(color.blue(), c.blue) << c.text;
        EXPECT_EQ(color.alpha(), c.alpha) << c.text;
    }
    EXPECT_EQ(AppColor::appAccent(), AppColor::zoomTrack());
    EXPECT_EQ(AppColor::layoutTrack(), QColor(0x14, 0xB8, 0xA6));
    EXPECT_EQ(AppColor::videoTrack(), QColor(0x0E, 0xA5, 0xE9));
    EXPECT_EQ(AppColor::selectionGreen(), QColor(0x22, 0xC5, 0x5E));
}

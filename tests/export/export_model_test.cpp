// The export's plain rules: options and their stored choices, the bit-rate table, the
// frame-count rule.

#include "export/export_bit_rate.h"
#include "export/export_frame_plan.h"
#include "export/export_options.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(ExportOptions, RawValuesReadBackAndNothingElseDoes) {
    for (ResolutionOption option : allResolutionOptions())
        EXPECT_EQ(resolutionOptionFromRaw(rawValue(option)), option);
    for (FrameRateOption option : allFrameRateOptions())
        EXPECT_EQ(frameRateOptionFromRaw(int(option)), option);
    for (VideoQuality quality : allVideoQualities())
        EXPECT_EQ(videoQualityFromRaw(rawValue(quality)), quality);
    EXPECT_EQ(rawValue(ResolutionOption::original), QStringLiteral("原始"));
    EXPECT_EQ(displayNameKey(ResolutionOption::original), QStringLiteral("original"));
    EXPECT_EQ(buttonLabel(FrameRateOption::fps30), QStringLiteral("30fps"));
    EXPECT_FALSE(resolutionOptionFromRaw(QStringLiteral("4K")));
    EXPECT_FALSE(resolutionOptionFromRaw(QStringLiteral("original")));
    EXPECT_FALSE(frameRateOptionFromRaw(25));
    EXPECT_FALSE(videoQualityFromRaw(0.5));
    EXPECT_FALSE(videoQualityFromRaw(0.30000000000000004));
}

TEST(ExportOptions, StoredChoicesFallBackToTheDefaultsAndKeepTheStoredValue) {
    QSettings().clear();
    EXPECT_EQ(ExportOptions::stored(), (ExportOptions{ResolutionOption::p1080, FrameRateOption::fps60, VideoQuality::medium}));

    ExportOptions::store(ResolutionOption::p2K);
    ExportOptions::store(FrameRateOption::fps15);
    ExportOptions::store(VideoQuality::low);
    EXPECT_EQ(QSettings().value(QStringLiteral("selectedResolution")).toString(), QStringLiteral("2K"));
    EXPECT_EQ(QSettings().value(QStringLiteral("selectedFrameRate")).toInt(), 15);
    EXPECT_EQ(QSettings().value(QStringLiteral("selectedQuality")).toDouble(), 0.3);
    EXPECT_EQ(ExportOptions::stored(), (ExportOptions{ResolutionOption::p2K, FrameRateOption::fps15, VideoQuality::low}));

    // Values no option has: each reads as its default, and stays stored as it was.
    QSettings().setValue(QStringLiteral("selectedResolution"), QStringLiteral("4K"));
    QSettings().setValue(QStringLiteral("selectedFrameRate"), 25);
    QSettings().setValue(QStringLiteral("selectedQuality"), 0.5);
    EXPECT_EQ(ExportOptions::stored(), ExportOptions{});
    EXPECT_EQ(QSettings().value(QStringLiteral("selectedFrameRate")).toInt(), 25);
    QSettings().setValue(QStringLiteral("selectedFrameRate"), QStringLiteral("sixty"));
    EXPECT_EQ(ExportOptions::stored().frameRate, FrameRateOption::fps60);
    QSettings().clear();
}

TEST(ExportOptions, SizeRuleAndDescriptionLine) {
    struct Case {
        ResolutionOption option;
        double aspectRatio;
        QSizeF original;
        QSizeF size;
        QString text;
    };
    const Case cases[] = {
        {ResolutionOption::p1080, 16.0 / 9.0, {1920, 1080}, {1920, 1080}, QStringLiteral("1080p (1920×1080)")},
        {ResolutionOption::p1080, 3024.0 / 1964.0, {3024, 1964}, {3024.0 / 1964.0 * 1080, 1080}, QStringLiteral("1080p (1662×1080)")},
        {ResolutionOption::p720, 1470.0 / 956.0, {1470, 956}, {1470.0 / 956.0 * 720, 720}, QStringLiteral("720p (1106×720)")},
        {ResolutionOption::p2K, 16.0 / 10.0, {2880, 1800}, {2304, 1440}, QStringLiteral("2K (2304×1440)")},
        {ResolutionOption::original, 1470.0 / 956.0, {1470, 956}, {1470, 956}, QStringLiteral("原始 (1470×956)")},
        {ResolutionOption::original, 1.6, {2880, 1800}, {2880, 1800}, QStringLiteral("原始 (2880×1800)")},
    };
    for (const Case& c : cases) {
        const QSizeF size = outputSize(c.option, c.aspectRatio, c.original);
        EXPECT_DOUBLE_EQ(size.width(), c.size.width()) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(size.height(), c.size.height()) << c.text.toStdString();
        EXPECT_EQ(displayText(c.option, c.aspectRatio, c.original), c.text);
    }
}

TEST(ExportOptions, ElapsedTimeText) {
    const std::pair<double, QString> cases[] = {
        {0, QStringLiteral("00:00")},      {59.9, QStringLiteral("00:59")},  {60, QStringLiteral("01:00")},
        {4503, QStringLiteral("75:03")},  {6000, QStringLiteral("100:00")},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatTime(seconds), text) << seconds;
}

TEST(ExportBitRate, FollowsTheQualityTable) {
    struct Case {
        int width, height;
        double fps, quality, multiplier;
        qint64 bitRate;
    };
    const Case cases[] = {
        {1920, 1080, 60, 0.3, 0.19332, 2705794}, {1920, 1080, 60, 0.7, 0.57995, 8117384},
        {1920, 1080, 60, 1.0, 1.0, 13996800},    {1280, 720, 30, 0.3, 0.28874, 898095},
        {1280, 720, 30, 0.7, 0.6, 1866240},      {1280, 720, 30, 1.0, 1.0, 3110400},
        {400, 300, 15, 0.3, 0.38977, 236784},    {600, 600, 1, 1.0, 1.0, 200000},
        {1920, 1080, 60, 0.5, 1.0, 13996800},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(qualityMultiplier(c.width, c.height, c.fps, c.quality), c.multiplier, 5e-6)
            << c.width << "x" << c.height << "@" << c.fps << " q" << c.quality;
        EXPECT_EQ(exportAverageBitRate(c.width, c.height, c.fps, c.quality), c.bitRate)
            << c.width << "x" << c.height << "@" << c.fps << " q" << c.quality;
    }
    EXPECT_EQ(exportTargetBitRate(600, 600, 1, 1.0), 40500);
}

TimelineGroup segment(double start, double end, double originalStart, double originalEnd, bool skipped = false) {
    TimelineGroup group;
    group.startTime = start;
    group.endTime = end;
    group.originalStartTime = originalStart;
    group.originalEndTime = originalEnd;
    group.isSkipped = skipped;
    return group;
}

// The scene's rule: linear inside the first segment containing t, t itself elsewhere.
ExportFramePlan::SourceTime sourceTimeOf(const QList<TimelineGroup>& timeline) {
    return [timeline](double t) {
        for (const TimelineGroup& g : timeline)
            if (g.startTime <= t && t <= g.endTime)
                return g.originalStartTime +
                       (t - g.startTime) / (g.endTime - g.startTime) * (g.originalEndTime - g.originalStartTime);
        return t;
    };
}

TEST(ExportFramePlan, WritesTheStepsThatAreNotSkippedAndOneRepeat) {
    struct Case {
        const char* name;
        QList<TimelineGroup> timeline;
        double fps;
        qsizetype frames;         // in the file, the repeat included
        quint64 stepAfterGap;     // the step of frame `gapFrame`
        qsizetype gapFrame;
    };
    const Case cases[] = {
        {"empty timeline: the frame at 0 and its repeat", {}, 30, 2, 1, 1},
        {"one second at 30 fps: steps 0–30 and the repeat", {segment(0, 1, 0, 1)}, 30, 32, 31, 31},
        {"a skipped stretch of 2 s consumes 60 steps", {segment(0, 1, 0, 1), segment(1, 3, 1, 3, true), segment(3, 4, 3, 4)},
         30, 31 + 30 + 1, 91, 31},
        {"a shared boundary belongs to the earlier segment", {segment(0, 1, 0, 1, true), segment(1, 2, 1, 2)}, 30, 31, 31, 0},
        {"at 60 fps", {segment(0, 0.5, 0, 0.5)}, 60, 32, 31, 31},
    };
    for (const Case& c : cases) {
        const double duration = c.timeline.isEmpty() ? 0 : c.timeline.last().endTime;
        const ExportFramePlan plan(c.timeline, duration, c.fps, sourceTimeOf(c.timeline));
        ASSERT_EQ(plan.frameCount(), c.frames) << c.name;
        EXPECT_EQ(plan.contentFrameCount(), c.frames - 1) << c.name;
        EXPECT_EQ(plan.frames()[size_t(c.gapFrame)].step, c.stepAfterGap) << c.name;
        EXPECT_TRUE(plan.isEnd(plan.frames().back())) << c.name;
        EXPECT_GT(plan.frames().back().timelineTime, duration) << c.name;
        EXPECT_DOUBLE_EQ(plan.outputDuration(), double(c.frames) / c.fps) << c.name;
        for (size_t i = 1; i < plan.frames().size(); ++i)
            ASSERT_GT(plan.frames()[i].step, plan.frames()[i - 1].step) << c.name;
    }
}

TEST(ExportFramePlan, MapsStepsToSourceTimes) {
    // A cut with a 2× second half: recording [2, 6] plays on timeline [2, 4].
    const QList<TimelineGroup> timeline{segment(0, 2, 0, 2), segment(2, 4, 2, 6)};
    const ExportFramePlan plan(timeline, 4, 30, sourceTimeOf(timeline));
    ASSERT_EQ(plan.frameCount(), 121 + 1);
    EXPECT_DOUBLE_EQ(plan.frames()[30].sourceTime, 1.0);
    EXPECT_NEAR(plan.frames()[90].sourceTime, 4.0, 1e-12);  // t = 3
    EXPECT_NEAR(plan.frames()[120].sourceTime, 6.0, 1e-12); // t = 4, the end of the timeline
}

TEST(ExportFramePlan, RefusesWhatCannotBeSteppedThrough) {
    const QList<TimelineGroup> timeline{segment(0, 1, 0, 1)};
    EXPECT_EQ(ExportFramePlan(timeline, 1, 0, sourceTimeOf(timeline)).frameCount(), 0);
    EXPECT_EQ(ExportFramePlan(timeline, std::nan(""), 30, sourceTimeOf(timeline)).frameCount(), 0);
    EXPECT_EQ(ExportFramePlan(timeline, 1e12, 30, sourceTimeOf(timeline)).frameCount(), 0);
    // A negative duration: only the step past the end, nothing to show.
    EXPECT_EQ(ExportFramePlan(timeline, -1, 30, sourceTimeOf(timeline)).contentFrameCount(), 0);
}

} // namespace
} // namespace qv

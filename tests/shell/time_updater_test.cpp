#include "shell/time_updater.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

using namespace qv;

namespace {

TEST(TimeUpdaterTest, StoredRateIsSanitised) {
    struct Case {
        int stored;
        int expectedTicksPerPost;
    };
    const Case cases[] = {{30, 4}, {40, 3}, {60, 2}, {120, 1}, {0, 3}, {-5, 3}, {500, 1}, {1, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SettingsKeys::previewFps.write(c.stored);
        TimeUpdater updater;
        EXPECT_EQ(updater.ticksPerPost(), c.expectedTicksPerPost);
    }
    SettingsKeys::previewFps.reset();
    TimeUpdater unset;
    EXPECT_DOUBLE_EQ(unset.interval(), 1.0 / 40);

    unset.setInterval(0); // never shorter than one tick
    EXPECT_EQ(unset.ticksPerPost(), 1);
}

// Posts fall on every k-th tick and each second starts afresh at tick 1, so a rate that
// divides 120 spaces its posts evenly across the reset.
TEST(TimeUpdaterTest, PostsOnEveryKthTickAcrossTheSecondBoundary) {
    for (const int fps : {30, 40, 60}) {
        SCOPED_TRACE(fps);
        TimeUpdater updater;
        updater.setFramesPerSecond(fps);
        const int k = 120 / fps;
        QList<int> postTicks;
        for (int tick = 1; tick <= 360; ++tick) {
            if (updater.tick())
                postTicks << tick;
        }
        ASSERT_EQ(postTicks.size(), 3 * fps);
        for (int i = 0; i < postTicks.size(); ++i)
            EXPECT_EQ(postTicks[i], (i + 1) * k);
        EXPECT_EQ(updater.currentCount(), 0);
    }
}

TEST(TimeUpdaterTest, ChangeTakesEffectAtTheNextTick) {
    TimeUpdater updater;
    updater.setFramesPerSecond(40);
    for (int i = 0; i < 3; ++i)
        updater.tick(); // tick 3 posted
    updater.setFramesPerSecond(60);
    EXPECT_TRUE(updater.tick());  // tick 4
    EXPECT_FALSE(updater.tick()); // tick 5
    EXPECT_TRUE(updater.tick());  // tick 6
}

// The clock's own thread, at its rate: the middle interval between posts, which a busy machine's
// late wake-ups do not move.
TEST(TimeUpdaterTest, PostsAtTheChosenRateOnItsOwnThread) {
    for (const int fps : {40, 60}) {
        SCOPED_TRACE(fps);
        QElapsedTimer clock;
        clock.start();
        std::mutex lock;
        std::vector<qint64> posted; // nanoseconds
        std::atomic<bool> onMainThread{false};
        QObject context;
        // Noted where they are posted, so none is lost in a queue when the clock stops.
        QObject::connect(
            &NotificationCenter::defaultCenter(), &NotificationCenter::posted, &context,
            [&](const Notification& notification) {
                if (notification.name != NotificationName::timeUpdate)
                    return;
                const std::lock_guard guard(lock);
                posted.push_back(clock.nsecsElapsed());
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    onMainThread = true;
            },
            Qt::DirectConnection);
        // 40 a second is the default; 60 is the editor's change.
        SettingsKeys::previewFps.reset();
        TimeUpdater updater;
        if (fps != 40)
            updater.setFramesPerSecond(fps);
        constexpr std::size_t wanted = 2 * 60 + 1;
        updater.start();
        EXPECT_TRUE(test::waitUntil([&] {
            const std::lock_guard guard(lock);
            return posted.size() >= wanted;
        }));
        updater.stop();
        EXPECT_FALSE(updater.isRunning());
        const std::lock_guard guard(lock);
        ASSERT_GE(posted.size(), wanted);
        std::vector<double> intervals;
        for (std::size_t i = 1; i < wanted; ++i)
            intervals.push_back((posted[i] - posted[i - 1]) / 1e6);
        std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
        EXPECT_NEAR(intervals[intervals.size() / 2], 1000.0 / fps, 1000.0 / fps * 0.05) << "ms between posts";
        EXPECT_FALSE(onMainThread);
    }
}

} // namespace

#include "shell/time_updater.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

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

// The clock's own thread, counted over five seconds of wall-clock time.
TEST(TimeUpdaterTest, PostsAtTheChosenRateOnItsOwnThread) {
    for (const int fps : {40, 60}) {
        SCOPED_TRACE(fps);
        std::atomic<int> posts{0};
        std::atomic<bool> onMainThread{false};
        QObject context;
        // Counted where they are posted, so none is lost in a queue when the clock stops.
        QObject::connect(
            &NotificationCenter::defaultCenter(), &NotificationCenter::posted, &context,
            [&](const Notification& notification) {
                if (notification.name != NotificationName::timeUpdate)
                    return;
                ++posts;
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    onMainThread = true;
            },
            Qt::DirectConnection);
        // 40 a second is the default; 60 is the editor's change.
        SettingsKeys::previewFps.reset();
        TimeUpdater updater;
        if (fps != 40)
            updater.setFramesPerSecond(fps);
        QElapsedTimer elapsed;
        elapsed.start();
        updater.start();
        QThread::sleep(5);
        updater.stop();
        const double seconds = elapsed.nsecsElapsed() / 1e9;
        EXPECT_FALSE(updater.isRunning());
        EXPECT_NEAR(posts / seconds, fps, fps * 0.05);
        EXPECT_FALSE(onMainThread);
    }
}

} // namespace

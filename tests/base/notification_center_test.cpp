#include "base/main_thread.h"
#include "base/notification_center.h"
#include "base/serial_queue.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv;

TEST(NotificationCenter, DeliversByNameOnTheObserversThread) {
    QObject context;
    QList<Notification> received;
    QList<bool> onMainThread;
    NotificationCenter::defaultCenter().addObserver(NotificationName::recordingStarted, &context,
                                                    [&](const Notification& n) {
                                                        received.append(n);
                                                        onMainThread.append(isMainThread());
                                                    });
    SerialQueue worker("test.poster");
    worker.sync([] {
        NotificationCenter::defaultCenter().post(NotificationName::recordingStarted, 42,
                                                 {{"progress", 0.5}});
        NotificationCenter::defaultCenter().post(NotificationName::recordingCanceled);
    });
    ASSERT_TRUE(test::waitUntil([&] { return !received.isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1); // the other name is not delivered
    EXPECT_EQ(received[0].object.toInt(), 42);
    EXPECT_EQ(received[0].userInfo["progress"].toDouble(), 0.5);
    EXPECT_TRUE(onMainThread[0]);

    // Posted on the main thread, delivery is immediate.
    NotificationCenter::defaultCenter().post(NotificationName::recordingStarted);
    EXPECT_EQ(received.size(), 2);
}

TEST(NotificationCenter, ObserversEndWithTheirContext) {
    int calls = 0;
    {
        QObject context;
        NotificationCenter::defaultCenter().addObserver("Custom", &context, [&](const Notification&) { ++calls; });
        NotificationCenter::defaultCenter().post("Custom");
    }
    NotificationCenter::defaultCenter().post("Custom");
    EXPECT_EQ(calls, 1);
}

TEST(MainThread, RunsWorkPostedFromAnotherThreadInTheEventLoop) {
    bool ran = false;
    bool wasMain = false;
    SerialQueue worker("test.main");
    worker.sync([&] { runOnMainThread([&] { ran = true; wasMain = isMainThread(); }); });
    EXPECT_FALSE(ran);
    ASSERT_TRUE(test::waitUntil([&] { return ran; }));
    EXPECT_TRUE(wasMain);
}

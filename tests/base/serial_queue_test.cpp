#include "base/serial_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

using namespace qv;
using namespace std::chrono_literals;

TEST(SerialQueue, RunsTasksOneAtATimeInOrder) {
    std::vector<int> order;
    std::atomic<int> running = 0;
    bool overlapped = false;
    {
        SerialQueue queue("test.order");
        for (int i = 0; i < 200; ++i)
            queue.async([&, i] {
                if (running.fetch_add(1) != 0) overlapped = true;
                order.push_back(i);
                running.fetch_sub(1);
            });
    } // the destructor drains the queue
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(SerialQueue, SyncWaitsAndRunsInlineFromTheQueueItself) {
    SerialQueue queue("test.sync");
    int value = 0;
    queue.sync([&] { value = 1; });
    EXPECT_EQ(value, 1);
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        queue.sync([&] { value = 2; }); // would deadlock if it were queued
    });
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DelayedTasksRunAfterTheirDelayWithoutBlockingOthers) {
    SerialQueue queue("test.delay");
    std::vector<std::string> order;
    std::promise<void> done;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration delayedAt{};
    queue.asyncAfter(100ms, [&] {
        delayedAt = std::chrono::steady_clock::now() - start;
        order.push_back("delayed");
        done.set_value();
    });
    queue.async([&] { order.push_back("immediate"); });
    done.get_future().wait();
    EXPECT_EQ(order, (std::vector<std::string>{"immediate", "delayed"}));
    EXPECT_GE(delayedAt, 100ms);
}

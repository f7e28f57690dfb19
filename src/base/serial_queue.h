#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qv {

// A named serial queue: one worker thread runs the submitted tasks one at a time, in order.
// The owner of some state hands all work on that state to its queue instead of locking it.
class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    ~SerialQueue(); // runs what is already queued, then stops
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const { return m_name; }

    void async(std::function<void()> task);
    // Runs the task on the queue and waits for it; from the queue itself it runs inline.
    void sync(const std::function<void()>& task);
    // Runs the task after the delay; the queue keeps running other tasks meanwhile.
    void asyncAfter(std::chrono::milliseconds delay, std::function<void()> task);

    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    struct Task {
        std::chrono::steady_clock::time_point due;
        std::function<void()> body;
    };
    void run();

    std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks; // ordered by due time, submission order among equals
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace qv

#include "base/serial_queue.h"

#include <algorithm>
#include <future>
#include <pthread.h>

namespace qv {

SerialQueue::SerialQueue(std::string name) : m_name(std::move(name)) {
    m_thread = std::thread([this] { run(); });
    // Thread names are limited to 15 characters; keep the end, which is the distinctive part.
    const std::string shortName = m_name.size() > 15 ? m_name.substr(m_name.size() - 15) : m_name;
    pthread_setname_np(m_thread.native_handle(), shortName.c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialQueue::async(std::function<void()> task) {
    asyncAfter(std::chrono::milliseconds(0), std::move(task));
}

void SerialQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    const auto due = std::chrono::steady_clock::now() + delay;
    {
        std::lock_guard lock(m_mutex);
        const auto position = std::upper_bound(m_tasks.begin(), m_tasks.end(), due,
                                               [](auto time, const Task& t) { return time < t.due; });
        m_tasks.insert(position, Task{due, std::move(task)});
    }
    m_wake.notify_all();
}

void SerialQueue::sync(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_tasks.empty()) {
            if (m_stopping)
                return;
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_tasks.front().due;
        // Delayed tasks still pending at shutdown run at once rather than being lost.
        if (!m_stopping && due > std::chrono::steady_clock::now()) {
            m_wake.wait_until(lock, due);
            continue;
        }
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task.body();
        lock.lock();
    }
}

} // namespace qv

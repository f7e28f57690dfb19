#include "shell/time_updater.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <pthread.h>

namespace qv {

namespace {

// After a stall longer than this (a suspended machine, a stopped debugger) the clock starts
// afresh instead of posting the missed ticks in one burst.
constexpr auto maximumLag = std::chrono::milliseconds(250);

} // namespace

TimeUpdater& TimeUpdater::shared() {
    static TimeUpdater* updater = new TimeUpdater;
    return *updater;
}

TimeUpdater::TimeUpdater() {
    setFramesPerSecond(SettingsKeys::previewFps.read());
}

TimeUpdater::~TimeUpdater() {
    stop();
}

int TimeUpdater::sanitizedFramesPerSecond(int framesPerSecond) {
    if (framesPerSecond < 1)
        return defaultFramesPerSecond;
    return std::min(framesPerSecond, ticksPerSecond);
}

void TimeUpdater::setInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds < vInterval)
        seconds = vInterval;
    m_interval.store(std::min(seconds, 1.0));
}

void TimeUpdater::setFramesPerSecond(int framesPerSecond) {
    setInterval(1.0 / sanitizedFramesPerSecond(framesPerSecond));
}

int TimeUpdater::ticksPerPost() const {
    // 1/40 ÷ 1/120 is 2.9999… in binary; the small bias keeps whole ratios whole.
    return std::max(1, int(std::floor(interval() / vInterval + 1e-9)));
}

bool TimeUpdater::tick() {
    ++m_currentCount;
    const bool posts = m_currentCount % ticksPerPost() == 0;
    if (posts)
        NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
    if (m_currentCount >= ticksPerSecond)
        m_currentCount = 0;
    return posts;
}

void TimeUpdater::start() {
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable() || m_stopping)
        return;
    m_thread = std::thread([this] { run(); });
}

void TimeUpdater::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void TimeUpdater::run() {
    pthread_setname_np(pthread_self(), "timeUpdater");
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(vInterval));
    auto deadline = Clock::now() + period;
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_wake.wait_until(lock, deadline, [this] { return m_stopping; }))
            break;
        lock.unlock();
        tick();
        deadline += period;
        if (Clock::now() - deadline > maximumLag)
            deadline = Clock::now() + period;
        lock.lock();
    }
}

} // namespace qv

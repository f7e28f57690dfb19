#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv {

// The process-wide pacer of editor playback: ticks 120 times a second on a thread of its own
// and posts "TimeUpdate" at the preview frame rate ("pfps": 30, 40 or 60 a second). Ticks are
// paced against steady_clock deadlines, so the rate holds over time whatever the scheduler's
// jitter. Observers receive the notification on their own thread.
class TimeUpdater {
public:
    static constexpr int ticksPerSecond = 120;
    static constexpr double vInterval = 1.0 / ticksPerSecond;
    static constexpr int defaultFramesPerSecond = 40;

    static TimeUpdater& shared();
    // Reads "pfps" from the settings.
    TimeUpdater();
    ~TimeUpdater();
    TimeUpdater(const TimeUpdater&) = delete;
    TimeUpdater& operator=(const TimeUpdater&) = delete;

    // A stored rate outside 1…120 would leave the clock without a whole tick per post (or
    // divide by zero): above 120 it is clamped to 120, below 1 the default is used.
    static int sanitizedFramesPerSecond(int framesPerSecond);

    // Period of "TimeUpdate" in seconds; written by the editor's frame-rate menu, read by the
    // clock's thread at its next tick. Never shorter than one tick.
    double interval() const { return m_interval.load(); }
    void setInterval(double seconds);
    void setFramesPerSecond(int framesPerSecond);
    // Ticks per post at the current interval (2, 3 or 4 for 60, 40 or 30 a second).
    int ticksPerPost() const;

    void start();
    // Ends the clock's thread; it is never restarted.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    // One tick; true when it posted. Called by the clock's thread (tests call it directly).
    bool tick();
    int currentCount() const { return m_currentCount; }

private:
    void run();

    std::atomic<double> m_interval{1.0 / defaultFramesPerSecond};
    int m_currentCount = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace qv

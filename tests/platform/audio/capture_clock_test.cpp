#include "platform/audio/capture_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qv {
namespace {

constexpr int sampleRate = 48000;
constexpr qint64 ms = 1'000'000;

// A device capturing at its steady rate, read in chunks of uneven size; `report(t)` is what the
// server's latency report says of the chunk truly captured at t.
struct Capture {
    std::vector<qint64> truth;
    std::vector<qint64> stamps;
    std::vector<qint64> durations;
};

Capture capture(qint64 seconds, const std::function<qint64(qint64 t, size_t index)>& report) {
    CaptureClock clock(sampleRate);
    Capture result;
    const qint64 start = 5'000 * ms;
    qint64 frame = 0;
    for (size_t index = 0; frame < seconds * sampleRate; ++index) {
        const qint64 frames = 1 + qint64(index * 7919 % 480); // reads of 1 to 480 frames
        const qint64 t = start + frame * 1'000'000'000 / sampleRate;
        result.truth.push_back(t);
        result.stamps.push_back(clock.place(t + report(t - start, index), frames));
        result.durations.push_back(frames * 1'000'000'000 / sampleRate);
        frame += frames;
    }
    return result;
}

// The reports err in ways the server's do: the first one before the stream ran, a sawtooth
// between timing updates, single far-off reports when a read comes late, and a slew after the
// device's latency changed (the truth moving with it from then on).
TEST(CaptureClockTest, StampsHoldToTheDeviceWhateverSingleReportsSay) {
    struct Case {
        const char* label;
        std::function<qint64(qint64, size_t)> report;
        qint64 shiftAt; // from then on the truth is `shift` later
        qint64 shift;
        qint64 settling = 2 * CaptureClock::windowNs; // after the start and after the shift
    };
    const auto sawtooth = [](qint64 t) { return qint64(std::fmod(double(t), 1.5e9) / 1.5e9 * 8 * ms) - 4 * ms; };
    const Case cases[] = {
        {"first report stale by 5 ms, then sawtooth", [&](qint64 t, size_t index) { return index == 0 ? 5 * ms : sawtooth(t); }, 0, 0},
        {"first report stale by 15 ms", [&](qint64 t, size_t index) { return index == 0 ? -15 * ms : sawtooth(t) / 4; }, 0, 0},
        {"reads coming late by up to 90 ms",
         [&](qint64 t, size_t index) { return sawtooth(t) + (index % 37 == 5 ? 90 * ms : 0); }, 0, 0},
        // Slews of 30 ms over 300 ms either way: a player with a long buffer left, or came.
        {"latency grows by 30 ms", [](qint64 t, size_t) { return std::clamp<qint64>((t - 4'000 * ms) / 10, 0, 30 * ms); },
         4'300 * ms, 30 * ms},
        {"latency shrinks by 30 ms", [](qint64 t, size_t) { return -std::clamp<qint64>((t - 4'000 * ms) / 10, 0, 30 * ms); },
         4'300 * ms, -30 * ms},
        // A sink leaving its long first block: the latency drops by 300 ms from one report on.
        {"latency drops by 300 ms at once", [](qint64 t, size_t) { return t >= 4'000 * ms ? -300 * ms : 0; }, 4'000 * ms,
         -300 * ms, 20 * ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Capture result = capture(10, c.report);
        int moves = 0;
        qint64 worst = 0;
        for (size_t index = 0; index < result.stamps.size(); ++index) {
            const qint64 t = result.truth[index] - result.truth[0];
            const qint64 truth = result.truth[index] + (c.shift != 0 && t >= c.shiftAt ? c.shift : 0);
            // Settled two measuring windows after the start and after the device changed.
            const bool settled = t >= c.settling && (c.shift == 0 || t < 4'000 * ms || t >= c.shiftAt + c.settling);
            if (settled)
                worst = std::max(worst, std::llabs(result.stamps[index] - truth));
            const qint64 jump = index > 0 ? result.stamps[index] - result.stamps[index - 1] - result.durations[index - 1] : 0;
            if (std::llabs(jump) > 1000) {
                ++moves;
                // The line moves by what the reports say of it, not by any one of them.
                EXPECT_LE(std::llabs(jump), std::max<qint64>(32 * ms, std::llabs(c.shift))) << "at " << t / ms << " ms";
            }
        }
        EXPECT_LE(worst, CaptureClock::toleranceNs + ms);
        // Audio stays continuous: a move at most per measuring window while the reports move.
        EXPECT_LE(moves, c.shift != 0 ? 3 : 1);
    }
}

} // namespace
} // namespace qv

// The interface's spring: its value on the animation's own clock against the damped spring's
// analytic response, how it ends, and how a new target takes over the motion under way.

#include "ui/common/spring_value_animation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;

namespace {

// x(t) of an underdamped spring m·x'' + c·x' + k·(x − to) = 0 with x(0) = from, x'(0) = v0
// (units per second), t in seconds; and its derivative.
struct Response {
    double position;
    double velocity;
};

Response underdamped(const SpringParameters& s, double from, double to, double v0, double t) {
    const double sigma = s.damping / (2 * s.mass);
    const double omega = std::sqrt(s.stiffness / s.mass - sigma * sigma);
    const double a = from - to;
    const double b = (v0 + sigma * a) / omega;
    const double envelope = std::exp(-sigma * t);
    const double c = std::cos(omega * t);
    const double n = std::sin(omega * t);
    return {to + envelope * (a * c + b * n), envelope * ((b * omega - sigma * a) * c - (a * omega + sigma * b) * n)};
}

// The interface's springs: track rows, the ghost block's start, its fade.
const SpringParameters springs[] = {{1, 400, 35}, {1, 200, 25}, {1, 250, 28}};

} // namespace

TEST(SpringValueAnimationTest, FollowsTheSpringsResponseOnItsOwnClock) {
    for (const SpringParameters& spring : springs) {
        SCOPED_TRACE(spring.stiffness);
        for (const auto& [from, to] : {std::pair(0.0, 1.0), std::pair(3.0, 7.5), std::pair(48.0, 24.0)}) {
            SpringValueAnimation motion(spring);
            motion.jumpTo(from);
            motion.animateTo(to);
            ASSERT_EQ(motion.state(), QAbstractAnimation::Running);
            motion.pause();
            for (int ms : {0, 1, 16, 50, 100, 150, 250, 400}) {
                motion.setCurrentTime(ms);
                const Response expected = underdamped(spring, from, to, 0, ms / 1000.0);
                EXPECT_NEAR(motion.value(), expected.position, 1e-9 * std::abs(to - from)) << ms << " ms";
                EXPECT_NEAR(motion.velocity(), expected.velocity, 1e-6 * std::abs(to - from)) << ms << " ms";
            }
            // It runs until what is left of the travel is a ten-thousandth of it, not much
            // longer, and rests on the target.
            const int end = motion.duration();
            const auto left = [&](int ms) {
                return std::abs(underdamped(spring, from, to, 0, ms / 1000.0).position - to) / std::abs(to - from);
            };
            for (int ms = end; ms < end + 1000; ++ms)
                ASSERT_LE(left(ms), 1e-4) << ms << " ms";
            double before = 0;
            for (int ms = end * 4 / 5; ms < end; ++ms)
                before = std::max(before, left(ms));
            EXPECT_GT(before, 1e-5);
            EXPECT_GT(end, 400);
            motion.setCurrentTime(end);
            EXPECT_EQ(motion.state(), QAbstractAnimation::Stopped);
            EXPECT_EQ(motion.value(), to);
            EXPECT_EQ(motion.velocity(), 0);
        }
    }
}

TEST(SpringValueAnimationTest, ANewTargetTakesOverFromThePositionAndSpeedOfTheMoment) {
    const SpringParameters spring{1, 200, 25};
    SpringValueAnimation motion(spring);
    motion.animateTo(1);
    motion.pause();
    motion.setCurrentTime(120);
    const Response then = underdamped(spring, 0, 1, 0, 0.12);
    ASSERT_GT(then.velocity, 1);

    motion.animateTo(0.4);
    EXPECT_EQ(motion.state(), QAbstractAnimation::Running);
    motion.pause();
    for (int ms : {0, 10, 60, 200}) {
        motion.setCurrentTime(ms);
        const Response expected = underdamped(spring, then.position, 0.4, then.velocity, ms / 1000.0);
        EXPECT_NEAR(motion.value(), expected.position, 1e-9) << ms << " ms";
        EXPECT_NEAR(motion.velocity(), expected.velocity, 1e-6) << ms << " ms";
    }

    // The same target again leaves the motion as it goes.
    motion.setCurrentTime(60);
    motion.animateTo(0.4);
    EXPECT_EQ(motion.currentTime(), 60);
    EXPECT_NEAR(motion.value(), underdamped(spring, then.position, 0.4, then.velocity, 0.06).position, 1e-9);
}

TEST(SpringValueAnimationTest, StandsStillWhenToldOrAlreadyThere) {
    SpringValueAnimation motion({1, 250, 28});
    EXPECT_EQ(motion.value(), 0);
    motion.animateTo(0);
    EXPECT_EQ(motion.state(), QAbstractAnimation::Stopped);

    motion.animateTo(1);
    motion.pause();
    motion.setCurrentTime(80);
    motion.jumpTo(0.25);
    EXPECT_EQ(motion.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(motion.value(), 0.25);
    EXPECT_EQ(motion.velocity(), 0);
    // A motion from there starts there, at rest.
    motion.animateTo(1);
    motion.pause();
    motion.setCurrentTime(30);
    EXPECT_NEAR(motion.value(), underdamped(motion.spring(), 0.25, 1, 0, 0.03).position, 1e-9);
}

TEST(SpringValueAnimationTest, ADampedSpringWithoutOvershootStillComesToRest) {
    // Above critical damping: the motion ends, on the target, after creeping there.
    const SpringParameters heavy{1, 100, 30};
    const int end = SpringValueAnimation::settleMilliseconds(heavy, 1, 0);
    EXPECT_GT(end, 300);
    EXPECT_LT(end, 10'000);
    SpringValueAnimation motion(heavy);
    motion.animateTo(1);
    motion.pause();
    motion.setCurrentTime(end / 2);
    EXPECT_GT(motion.value(), 0.9);
    EXPECT_LT(motion.value(), 1);
    motion.setCurrentTime(end);
    EXPECT_EQ(motion.value(), 1);
}

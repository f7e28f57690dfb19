#include "scene/spring_animation.h"
#include "scene/spring_physics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;

namespace {

PointTS sample(double x, double y, double t, const char* name = "arrow") {
    return {x, y, QString::fromLatin1(name), t, false};
}

} // namespace

TEST(SpringPhysics, StepTable) {
    // Velocities are per millisecond; values computed from the closed forms.
    struct Case {
        const char* what;
        double from, to, elapsed, velocity;
        SpringParameters spring;
        double position, resultVelocity;
    };
    const Case cases[] = {
        {"zoom ease after 0.5 s", 0, 1, 0.5, 0, Springs::zoomEase, 0.9575909609244867, 0.00041259287277856105},
        {"zoom ease after 1.0 s", 0, 1, 1.0, 0, Springs::zoomEase, 1.0004712451202604, -1.3210129212134865e-06},
        {"cursor over one 60 fps frame", 0, 100, 1.0 / 60, 0, Springs::cursor, 2.0461946346063087, 0.22812896327009424},
        {"elapsed 0 keeps start and velocity", 3, 9, 0, 0.25, Springs::cameraPath, 3, 0.25},
        {"at rest at the target stays", 5, 5, 2.5, 0, Springs::cursor, 5, 0},
    };
    for (const Case& c : cases) {
        const SpringStep step = SpringPhysics::springStep(c.from, c.to, c.elapsed, c.spring, c.velocity);
        EXPECT_NEAR(step.position, c.position, 1e-12) << c.what;
        EXPECT_NEAR(step.velocity, c.resultVelocity, 1e-12) << c.what;
    }
}

TEST(SpringPhysics, ZoomEaseSettlesWithinAThousandthAndBarelyOvershoots) {
    EXPECT_NEAR(SpringPhysics::springStep(0, 1, 1.0, Springs::zoomEase, 0).position, 1, 0.001);
    for (int ms = 0; ms <= 3000; ++ms)
        EXPECT_LT(SpringPhysics::springStep(0, 1, ms / 1000.0, Springs::zoomEase, 0).position, 1.001) << ms;
}

TEST(SpringPhysics, OverDampedTakesTheCriticalFormAtTheNaturalFrequency) {
    const SpringParameters overDamped{1, 280, 60}; // ζ ≈ 1.79
    const double omega0 = std::sqrt(280.0) / 1000;
    for (const double t : {0.0, 0.01, 0.1, 0.5, 2.0}) {
        for (const double u : {0.0, 0.01, -0.03}) {
            const double ms = t * 1000;
            const double a = 1.0;
            const double envelope = std::exp(-omega0 * ms);
            const SpringStep step = SpringPhysics::springStep(0, 1, t, overDamped, u);
            EXPECT_DOUBLE_EQ(step.position, 1 - envelope * (a + (a * omega0 - u) * ms)) << t << " " << u;
            EXPECT_DOUBLE_EQ(step.velocity, envelope * (omega0 * omega0 * a * ms - (omega0 * ms - 1) * u));
        }
    }
}

TEST(SpringAnimation, WholeListSmoothing) {
    EXPECT_TRUE(SpringAnimation::animateSpring({}, Springs::cursor).points.isEmpty());

    const auto single = SpringAnimation::animateSpring({sample(10, 20, 0)}, Springs::cursor);
    ASSERT_EQ(single.points.size(), 1);
    EXPECT_EQ(single.points[0].x, 10);
    EXPECT_EQ(single.points[0].xv, 0);
    EXPECT_EQ(single.extremes.maxXV, 0);
    EXPECT_EQ(single.extremes.minYV, 0);

    // Right then back left; the repeated time keeps the previous output.
    const QList<PointTS> samples{sample(0, 0, 0), sample(100, 0, 0.1, "iBeam"), sample(100, 0, 0.1),
                                 sample(0, 50, 0.5)};
    const auto result = SpringAnimation::animateSpring(samples, Springs::cursor);
    ASSERT_EQ(result.points.size(), 4);
    const SpringStep x1 = SpringPhysics::springStep(0, 100, 0.1, Springs::cursor, 0);
    EXPECT_EQ(result.points[1].x, x1.position);
    EXPECT_EQ(result.points[1].xv, x1.velocity);
    EXPECT_EQ(result.points[1].cursorName, "iBeam");
    EXPECT_EQ(result.points[2].x, result.points[1].x);
    EXPECT_EQ(result.points[2].xv, result.points[1].xv);
    EXPECT_GT(result.extremes.maxXV, 0);
    EXPECT_LT(result.extremes.minXV, 0);
    EXPECT_GT(result.extremes.maxYV, 0);
    EXPECT_EQ(result.extremes.minYV, 0);
}

TEST(SpringAnimation, ReSpringKeepsEverythingUpToTheStart) {
    QList<PointTS> targets;
    for (int i = 0; i < 20; ++i)
        targets.append(sample(i < 10 ? 0 : 300, 0, i / 60.0));
    QList<PointTSWithVelocity> path(20, PointTSWithVelocity{7, 1, 7, 1, "old", 0, false});
    SpringAnimation::reanimateSpring(targets, 12, path, Springs::cameraPath);
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(path[i].x, 7) << i;
    // Starts at the target of the start index with the velocity the path holds there.
    const SpringStep first = SpringPhysics::springStep(300, 300, 1 / 60.0, Springs::cameraPath, 1);
    EXPECT_DOUBLE_EQ(path[13].x, first.position);
    EXPECT_EQ(path[13].cursorName, "arrow");

    // Out-of-range starts and a start at the last target change nothing.
    const QList<PointTSWithVelocity> before = path;
    for (const qsizetype start : {qsizetype(-1), qsizetype(19), qsizetype(20), qsizetype(99)})
        SpringAnimation::reanimateSpring(targets, start, path, Springs::cameraPath);
    for (qsizetype i = 0; i < path.size(); ++i)
        EXPECT_EQ(path[i].x, before[i].x);
}

TEST(SpringAnimation, ReSpringStopsAtTheFirstUnchangedSampleAndWritesOnlyWhatThePathHolds) {
    QList<PointTS> targets;
    for (int i = 0; i < 10; ++i)
        targets.append(sample(50, 50, i / 60.0));
    // Already at rest on the targets: nothing is written, not even the names.
    QList<PointTSWithVelocity> atRest(10, PointTSWithVelocity{50, 0, 50, 0, "kept", 0, false});
    SpringAnimation::reanimateSpring(targets, 0, atRest, Springs::cameraPath);
    for (const auto& p : atRest)
        EXPECT_EQ(p.cursorName, "kept");

    // A shorter path is written as far as it reaches.
    QList<PointTSWithVelocity> shortPath(4, PointTSWithVelocity{});
    SpringAnimation::reanimateSpring(targets, 0, shortPath, Springs::cameraPath);
    ASSERT_EQ(shortPath.size(), 4);
    EXPECT_EQ(shortPath[3].x, 50);
}

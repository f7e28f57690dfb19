#pragma once

#include "project/mouse_event.h"
#include "scene/spring_physics.h"

#include <QList>

#include <algorithm>

namespace qv {

// The extreme velocities of a smoothed path; each minimum is at most 0 and each maximum at least 0.
struct VelocityExtremes {
    double minXV = 0;
    double maxXV = 0;
    double minYV = 0;
    double maxYV = 0;
};

struct SpringAnimationResult {
    QList<PointTSWithVelocity> points;
    VelocityExtremes extremes;
};

// Runs the closed-form spring along sample lists, each axis on its own.
struct SpringAnimation {
    // The first sample stays where it is with zero velocity; every later one springs from the
    // previous output toward its sample over the time between them.
    static SpringAnimationResult animateSpring(const QList<PointTS>& samples, const SpringParameters& spring);
    // The same, handing each smoothed sample to `output` in order instead of keeping them.
    template <class Emit>
    static VelocityExtremes animateSpringEach(const QList<PointTS>& samples, const SpringParameters& spring, Emit output);

    // Springs `path` toward `targets` again from `startIndex` on, starting at the target there with
    // the velocity the path holds there. Samples up to `startIndex` are never written; the walk
    // ends early at the first sample that comes out exactly as the path already holds it. A start
    // outside either list does nothing.
    static void reanimateSpring(const QList<PointTS>& targets, qsizetype startIndex, QList<PointTSWithVelocity>& path,
                                const SpringParameters& spring);
    // The same with `targetCount` targets given one at a time by `targetAt(index)`.
    template <class TargetAt>
    static void reanimateSpringFrom(qsizetype targetCount, TargetAt targetAt, qsizetype startIndex,
                                    QList<PointTSWithVelocity>& path, const SpringParameters& spring);
};

template <class Emit>
VelocityExtremes SpringAnimation::animateSpringEach(const QList<PointTS>& samples, const SpringParameters& spring,
                                                    Emit output) {
    VelocityExtremes extremes;
    if (samples.isEmpty())
        return extremes;
    const PointTS& first = samples.front();
    SpringStep x{first.x, 0};
    SpringStep y{first.y, 0};
    output(PointTSWithVelocity{x.position, 0, y.position, 0, first.cursorName, first.timestamp, first.isPressed});
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const PointTS& sample = samples[i];
        const double dt = sample.timestamp - samples[i - 1].timestamp;
        x = SpringPhysics::springStep(x.position, sample.x, dt, spring, x.velocity);
        y = SpringPhysics::springStep(y.position, sample.y, dt, spring, y.velocity);
        extremes.minXV = std::min(extremes.minXV, x.velocity);
        extremes.maxXV = std::max(extremes.maxXV, x.velocity);
        extremes.minYV = std::min(extremes.minYV, y.velocity);
        extremes.maxYV = std::max(extremes.maxYV, y.velocity);
        output(PointTSWithVelocity{x.position, x.velocity, y.position, y.velocity, sample.cursorName, sample.timestamp,
                                 sample.isPressed});
    }
    return extremes;
}

template <class TargetAt>
void SpringAnimation::reanimateSpringFrom(qsizetype targetCount, TargetAt targetAt, qsizetype startIndex,
                                          QList<PointTSWithVelocity>& path, const SpringParameters& spring) {
    if (startIndex < 0 || startIndex >= targetCount || startIndex >= path.size())
        return;
    const PointTS start = targetAt(startIndex);
    SpringStep x{start.x, path[startIndex].xv};
    SpringStep y{start.y, path[startIndex].yv};
    double previousTime = start.timestamp;
    for (qsizetype i = startIndex + 1; i < targetCount; ++i) {
        const PointTS target = targetAt(i);
        const double dt = target.timestamp - previousTime;
        previousTime = target.timestamp;
        x = SpringPhysics::springStep(x.position, target.x, dt, spring, x.velocity);
        y = SpringPhysics::springStep(y.position, target.y, dt, spring, y.velocity);
        if (i >= path.size())
            continue;
        PointTSWithVelocity& sample = path[i];
        if (sample.x == x.position && sample.xv == x.velocity && sample.y == y.position && sample.yv == y.velocity)
            return;
        sample = {x.position, x.velocity, y.position, y.velocity, target.cursorName, target.timestamp,
                  target.isPressed};
    }
}

} // namespace qv

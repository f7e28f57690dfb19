#pragma once

#include "project/mouse_event.h"
#include "scene/spring_physics.h"

#include <QList>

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

    // Springs `path` toward `targets` again from `startIndex` on, starting at the target there with
    // the velocity the path holds there. Samples up to `startIndex` are never written; the walk
    // ends early at the first sample that comes out exactly as the path already holds it. A start
    // outside either list does nothing.
    static void reanimateSpring(const QList<PointTS>& targets, qsizetype startIndex,
                                QList<PointTSWithVelocity>& path, const SpringParameters& spring);
};

} // namespace qv

#include "scene/spring_animation.h"

#include <algorithm>

namespace qv {
namespace {

PointTSWithVelocity sampleAt(const SpringStep& x, const SpringStep& y, const PointTS& source) {
    return {x.position, x.velocity, y.position, y.velocity, source.cursorName, source.timestamp, source.isPressed};
}

} // namespace

SpringAnimationResult SpringAnimation::animateSpring(const QList<PointTS>& samples,
                                                     const SpringParameters& spring) {
    SpringAnimationResult result;
    if (samples.empty())
        return result;
    result.points.reserve(samples.size());
    const PointTS& first = samples.front();
    result.points.push_back(sampleAt({first.x, 0}, {first.y, 0}, first));
    VelocityExtremes& extremes = result.extremes;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const PointTSWithVelocity& previous = result.points.back();
        const double dt = samples[i].timestamp - samples[i - 1].timestamp;
        const SpringStep x = SpringPhysics::springStep(previous.x, samples[i].x, dt, spring, previous.xv);
        const SpringStep y = SpringPhysics::springStep(previous.y, samples[i].y, dt, spring, previous.yv);
        extremes.minXV = std::min(extremes.minXV, x.velocity);
        extremes.maxXV = std::max(extremes.maxXV, x.velocity);
        extremes.minYV = std::min(extremes.minYV, y.velocity);
        extremes.maxYV = std::max(extremes.maxYV, y.velocity);
        result.points.push_back(sampleAt(x, y, samples[i]));
    }
    return result;
}

void SpringAnimation::reanimateSpring(const QList<PointTS>& targets, qsizetype startIndex,
                                      QList<PointTSWithVelocity>& path, const SpringParameters& spring) {
    if (startIndex < 0 || startIndex >= targets.size() || startIndex >= path.size())
        return;
    SpringStep x{targets[startIndex].x, path[startIndex].xv};
    SpringStep y{targets[startIndex].y, path[startIndex].yv};
    double previousTime = targets[startIndex].timestamp;
    for (qsizetype i = startIndex + 1; i < targets.size(); ++i) {
        const PointTS& target = targets[i];
        const double dt = target.timestamp - previousTime;
        previousTime = target.timestamp;
        x = SpringPhysics::springStep(x.position, target.x, dt, spring, x.velocity);
        y = SpringPhysics::springStep(y.position, target.y, dt, spring, y.velocity);
        if (i >= path.size())
            continue;
        PointTSWithVelocity& sample = path[i];
        if (sample.x == x.position && sample.xv == x.velocity && sample.y == y.position && sample.yv == y.velocity)
            return;
        sample = sampleAt(x, y, target);
    }
}

} // namespace qv

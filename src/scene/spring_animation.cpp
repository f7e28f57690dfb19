#include "scene/spring_animation.h"

namespace qv {

SpringAnimationResult SpringAnimation::animateSpring(const QList<PointTS>& samples, const SpringParameters& spring) {
    SpringAnimationResult result;
    result.points.reserve(samples.size());
    result.extremes = animateSpringEach(samples, spring,
                                        [&](const PointTSWithVelocity& point) { result.points.append(point); });
    return result;
}

void SpringAnimation::reanimateSpring(const QList<PointTS>& targets, qsizetype startIndex,
                                      QList<PointTSWithVelocity>& path, const SpringParameters& spring) {
    reanimateSpringFrom(
        targets.size(), [&](qsizetype i) -> const PointTS& { return targets[i]; }, startIndex, path, spring);
}

} // namespace qv

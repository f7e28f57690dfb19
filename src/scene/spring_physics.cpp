#include "scene/spring_physics.h"

#include <cmath>

namespace qv {

SpringStep SpringPhysics::springStep(double from, double to, double elapsedSeconds, const SpringParameters& spring,
                                     double initialVelocity) {
    const double zeta = spring.damping / (2 * std::sqrt(spring.mass * spring.stiffness));
    const double omega0 = std::sqrt(spring.stiffness / spring.mass) / 1000;
    const double t = elapsedSeconds * 1000;
    const double a = to - from;
    const double u = initialVelocity;

    if (zeta < 1) {
        const double omegaD = omega0 * std::sqrt(1 - zeta * zeta);
        const double b = (a * zeta * omega0 - u) / omegaD;
        const double envelope = std::exp(-zeta * omega0 * t);
        const double cosine = std::cos(omegaD * t);
        const double sine = std::sin(omegaD * t);
        const double oscillation = a * cosine + b * sine;
        return {to - envelope * oscillation,
                zeta * omega0 * envelope * oscillation - envelope * (b * omegaD * cosine - a * omegaD * sine)};
    }
    const double envelope = std::exp(-omega0 * t);
    return {to - envelope * (a + (a * omega0 - u) * t), envelope * (omega0 * omega0 * a * t - (omega0 * t - 1) * u)};
}

} // namespace qv

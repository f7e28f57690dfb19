#include "ui/common/spring_value_animation.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Settled: what is left of the motion is this share of where it set out.
constexpr double restShare = 1e-4;
constexpr int longestMotionMilliseconds = 60'000;

} // namespace

SpringValueAnimation::SpringValueAnimation(const SpringParameters& spring, QObject* parent)
    : QVariantAnimation(parent), m_spring(spring) {
    setMotion(0, 0, 0);
}

int SpringValueAnimation::settleMilliseconds(const SpringParameters& spring, double travel, double velocity) {
    const double a = travel;
    const double u = velocity / 1000;
    const double zeta = spring.damping / (2 * std::sqrt(spring.mass * spring.stiffness));
    const double omega0 = std::sqrt(spring.stiffness / spring.mass) / 1000;
    // How far the motion reaches: the travel, or what the starting speed carries it.
    const double reach = std::max(std::abs(a), std::abs(u) / omega0);
    if (reach == 0)
        return 0;
    const double rest = restShare * reach;
    if (zeta < 1) {
        // |x − target| ≤ exp(-ζω₀t)·√(a² + b²).
        const double omegaD = omega0 * std::sqrt(1 - zeta * zeta);
        const double b = (a * zeta * omega0 - u) / omegaD;
        return std::max(0, int(std::ceil(std::log(std::hypot(a, b) / rest) / (zeta * omega0))));
    }
    // Critically damped form: |x − target| ≤ exp(-ω₀t)·(|a| + |aω₀ − u|·t), falling after 1/ω₀.
    const double c = std::abs(a * omega0 - u);
    for (int t = int(std::ceil(1 / omega0)); t < longestMotionMilliseconds; ++t) {
        if (std::exp(-omega0 * t) * (std::abs(a) + c * t) <= rest)
            return t;
    }
    return longestMotionMilliseconds;
}

double SpringValueAnimation::velocity() const {
    if (state() == Stopped)
        return 0;
    const double from = startValue().toDouble();
    const SpringStep step =
        SpringPhysics::springStep(from, target(), currentTime() / 1000.0, m_spring, m_startVelocity);
    return step.velocity * 1000;
}

void SpringValueAnimation::animateTo(double target) {
    if (state() != Stopped && target == this->target())
        return;
    const double from = value();
    const double speed = velocity() / 1000;
    if (from == target && speed == 0) {
        jumpTo(target);
        return;
    }
    setMotion(from, target, speed);
    start();
}

void SpringValueAnimation::jumpTo(double value) {
    setMotion(value, value, 0);
}

void SpringValueAnimation::setMotion(double from, double to, double velocityPerMillisecond) {
    stop();
    m_startVelocity = velocityPerMillisecond;
    setDuration(settleMilliseconds(m_spring, to - from, velocityPerMillisecond * 1000));
    setStartValue(from);
    setEndValue(to);
    // Stopping keeps the clock where it was: the new motion begins at its own start.
    setCurrentTime(0);
}

QVariant SpringValueAnimation::interpolated(const QVariant& from, const QVariant& to, qreal) const {
    // The clock's own time, not the eased progress: the spring is its own curve.
    if (currentTime() >= duration())
        return to;
    return SpringPhysics::springStep(from.toDouble(), to.toDouble(), currentTime() / 1000.0, m_spring, m_startVelocity)
        .position;
}

} // namespace qv

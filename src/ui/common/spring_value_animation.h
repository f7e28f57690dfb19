#pragma once

#include "scene/spring_physics.h"

#include <QVariantAnimation>

namespace qv {

// A number carried to its target by a damped spring of mass, stiffness and damping, on Qt's
// animation clock: at every time of the clock the value is the spring's closed-form position,
// so it does not depend on how often the clock ticks. The motion has no set length; it ends
// once what is left of it is at most a ten-thousandth of its reach (the travel, or how far the
// starting speed would carry it), and then rests exactly on the target. A new target while it moves springs on from where the value is, at the speed
// it has.
class SpringValueAnimation : public QVariantAnimation {
    Q_OBJECT

public:
    explicit SpringValueAnimation(const SpringParameters& spring, QObject* parent = nullptr);

    const SpringParameters& spring() const { return m_spring; }
    double value() const { return currentValue().toDouble(); }
    double target() const { return endValue().toDouble(); }
    // Units per second, 0 at rest.
    double velocity() const;

    // Springs toward `target` from the value and speed of the moment; nothing when the value
    // rests there or moves there already.
    void animateTo(double target);
    // Stands still at `value`.
    void jumpTo(double value);

    // How long a spring takes to settle from `travel` away and `velocity` (units per second).
    static int settleMilliseconds(const SpringParameters& spring, double travel, double velocity);

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    void setMotion(double from, double to, double velocityPerMillisecond);

    SpringParameters m_spring;
    double m_startVelocity = 0; // per millisecond, at the start of the motion under way
};

} // namespace qv

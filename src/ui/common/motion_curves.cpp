#include "ui/common/motion_curves.h"

namespace qv {

namespace {

QEasingCurve bezier(QPointF first, QPointF second) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

QEasingCurve easeInOutCurve() {
    return bezier({0.42, 0.0}, {0.58, 1.0});
}

QEasingCurve easeOutCurve() {
    return bezier({0.0, 0.0}, {0.58, 1.0});
}

QEasingCurve easeInOutThereAndBackCurve() {
    QEasingCurve curve;
    // A spline has to end at (1, 1), so the way back is a function of its own.
    curve.setCustomType([](qreal progress) {
        static const QEasingCurve easeInOut = easeInOutCurve();
        return easeInOut.valueForProgress(progress < 0.5 ? 2 * progress : 2 - 2 * progress);
    });
    return curve;
}

} // namespace qv

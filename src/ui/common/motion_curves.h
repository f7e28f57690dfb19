#pragma once

#include <QEasingCurve>

namespace qv {

// The timing curves the interface's motion is specified in, as Qt easing curves: the cubic
// Béziers through (0, 0) and (1, 1) that the desktop's "ease-in-out" (0.42, 0, 0.58, 1) and
// "ease-out" (0, 0, 0.58, 1) name. Qt's own InOutCubic and OutCubic are steeper curves.
QEasingCurve easeInOutCurve();
QEasingCurve easeOutCurve();

// Ease-in-out there and back over one period: 0 → 1 in the first half, 1 → 0 in the second, as
// a repeating animation that reverses on every repeat moves.
QEasingCurve easeInOutThereAndBackCurve();

} // namespace qv

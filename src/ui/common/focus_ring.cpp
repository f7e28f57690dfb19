#include "ui/common/focus_ring.h"

#include "ui/common/named_colors.h"

#include <QPainter>

#include <algorithm>

namespace qv {

void paintFocusRing(QPainter& painter, const QRectF& rect, double radius) {
    const double half = focusRingWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(NamedColor::focusRing(), focusRingWidth));
    const double inner = std::max(0.0, radius - half);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), inner, inner);
    painter.restore();
}

QString focusRingStyleSheet(const QString& selector) {
    return QStringLiteral("%1:focus { border-color: %2; }").arg(selector, NamedColor::focusRing().name());
}

} // namespace qv

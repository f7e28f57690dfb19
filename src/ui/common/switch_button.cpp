#include "ui/common/switch_button.h"

#include "ui/common/focus_ring.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"

#include <QPainter>

namespace qv {

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Focused, the track steps in behind the ring, a white gap apart: the ring shows on the
    // accent of a switch that is on as on the grey of one that is off.
    if (hasFocus()) {
        paintFocusRing(painter, QRectF(rect()), height() / 2.0);
        track = QRectF(rect()).adjusted(focusRingWidth + 1, focusRingWidth + 1, -focusRingWidth - 1, -focusRingWidth - 1);
    }
    const qreal radius = track.height() / 2;
    QColor trackColor = isChecked() ? AppColor::appAccent() : NamedColor::gray();
    if (!isChecked())
        trackColor.setAlphaF(0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace qv

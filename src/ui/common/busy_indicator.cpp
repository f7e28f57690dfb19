#include "ui/common/busy_indicator.h"
#include "ui/common/named_colors.h"

#include <QPainter>

namespace qv {

BusyIndicator::BusyIndicator(int side, QWidget* parent, Look look) : QWidget(parent), m_look(look) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(look == Look::Ring ? turnMilliseconds : openArcTurnMilliseconds);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BusyIndicator::setColor(const QColor& color) {
    m_color = color;
    update();
}

QColor BusyIndicator::color() const {
    return m_color.isValid() ? m_color : NamedColor::secondaryText();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor arc = color();
    if (m_look == Look::OpenArc) {
        const qreal pen = width() / 8.0;
        const QRectF circle = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        painter.setPen(QPen(arc, pen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawArc(circle, int(-angle() * 16), -int(0.7 * 360 * 16));
        return;
    }
    const qreal pen = std::max(2.0, width() / 8.0);
    const QRectF circle = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = arc;
    track.setAlphaF(0.25f * arc.alphaF());
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(circle);
    painter.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(circle, int(-angle() * 16), 100 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    m_turn.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    m_turn.stop();
    QWidget::hideEvent(event);
}

} // namespace qv

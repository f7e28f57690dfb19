#include "ui/recorder/bar_button.h"

#include "ui/recorder/recorder_icons.h"

#include <QPainter>

namespace qv {

namespace {
constexpr int captionPixelSize = 10;
}

BarButton::BarButton(int symbolSize, QWidget* parent) : QAbstractButton(parent), m_symbolSize(symbolSize) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(1000);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BarButton::setSymbol(const QString& name, const QColor& colour) {
    m_symbol = name;
    m_colour = colour;
    update();
}

void BarButton::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    setEnabled(!loading);
    if (loading)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

QSize BarButton::sizeHint() const {
    QFont font = this->font();
    font.setPixelSize(captionPixelSize);
    return {50, 5 + m_symbolSize + 2 + QFontMetrics(font).height() + 5};
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF symbol((width() - m_symbolSize) / 2.0, 5, m_symbolSize, m_symbolSize);
    if (m_loading) {
        // A 24-point arc of 70 % of the circle, turning once a second.
        const QRectF arc(symbol.center().x() - 12 + 1.5, symbol.center().y() - 12 + 1.5, 21, 21);
        painter.translate(arc.center());
        painter.rotate(m_spin.currentValue().toDouble());
        painter.translate(-arc.center());
        QPen pen(Qt::white, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawArc(arc, 90 * 16, -int(0.7 * 360 * 16));
        painter.resetTransform();
    } else {
        QColor colour = m_colour;
        if (underMouse() && isEnabled())
            colour = colour.lighter(120);
        paintRecorderSymbol(painter, m_symbol, colour, symbol);
    }
    QFont font = painter.font();
    font.setPixelSize(captionPixelSize);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, symbol.bottom() + 2, width(), height() - symbol.bottom() - 2), Qt::AlignHCenter | Qt::AlignTop,
                     text());
}

} // namespace qv

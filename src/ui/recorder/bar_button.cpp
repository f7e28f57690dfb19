#include "ui/recorder/bar_button.h"

#include "ui/common/busy_indicator.h"
#include "ui/common/focus_ring.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/recorder_icons.h"

#include <QApplication>
#include <QPainter>

#include <utility>

namespace qv {

namespace {
constexpr int captionSize = 10;
// The turning arc keeps its 24 points in the middle of a larger symbol.
constexpr int loadingSide = 24;
} // namespace

BarButton::BarButton(int symbolSize, QWidget* parent)
    : QAbstractButton(parent), m_symbolSize(symbolSize),
      m_indicator(new BusyIndicator(loadingSide, this, BusyIndicator::Look::OpenArc)) {
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus where it is, so the bar keeps no ring from the mouse.
    setFocusPolicy(Qt::TabFocus);
    m_indicator->setColor(Qt::white);
    m_indicator->hide();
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
    const bool focused = hasFocus();
    setEnabled(!loading);
    // Disabled, the button hands the focus on. A command that ends with the bar still open (the
    // pause at once) takes it back, unless the user has moved it since.
    if (loading) {
        m_focusHandedOn = focused;
        m_focusHandedTo = QApplication::focusWidget();
    } else if (std::exchange(m_focusHandedOn, false) && QApplication::focusWidget() == m_focusHandedTo) {
        setFocus(Qt::OtherFocusReason);
    }
    m_indicator->setVisible(loading);
    update();
}

QSize BarButton::sizeHint() const {
    return {50, 5 + m_symbolSize + 2 + QFontMetrics(fixedSizeFont(captionSize)).height() + 5};
}

QSize BarButton::minimumSizeHint() const {
    return sizeHint();
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled() && !m_loading)
        painter.setOpacity(0.4);
    const QRectF symbol((width() - m_symbolSize) / 2.0, 5, m_symbolSize, m_symbolSize);
    if (!m_loading) {
        QColor colour = m_colour;
        if (underMouse() && isEnabled())
            colour = colour.lighter(120);
        paintRecorderSymbol(painter, m_symbol, colour, symbol);
    }
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 8);
    painter.setFont(fixedSizeFont(captionSize));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, symbol.bottom() + 2, width(), height() - symbol.bottom() - 2), Qt::AlignHCenter | Qt::AlignTop,
                     text());
}

void BarButton::resizeEvent(QResizeEvent* event) {
    m_indicator->move((width() - loadingSide) / 2, 5 + (m_symbolSize - loadingSide) / 2);
    QAbstractButton::resizeEvent(event);
}

} // namespace qv

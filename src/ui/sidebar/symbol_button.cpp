#include "ui/sidebar/symbol_button.h"

#include "ui/sidebar/sidebar_style.h"

#include <QPainter>
#include <QPainterPath>

namespace qv {

SymbolButton::SymbolButton(const QString& symbol, const Look& look, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(look) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(m_look.boxSize, m_look.boxSize);
}

void SymbolButton::setSelected(bool selected) {
    setCheckable(true);
    setChecked(selected);
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qt::transparent;
    if (isChecked())
        fill = m_look.selectedFill;
    else if (m_look.hoverFill && underMouse())
        fill = *m_look.hoverFill;
    else if (m_look.restOpacity)
        fill = sidebarWindowFill(*this, *m_look.restOpacity);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, fill);
    if (hasFocus()) {
        QColor ring = AppColor::appAccent();
        ring.setAlphaF(0.7);
        painter.setPen(QPen(ring, 1.5));
        painter.drawPath(path);
    }
    const QColor color = isChecked() && m_look.selectedSymbol ? *m_look.selectedSymbol
                                                             : palette().color(QPalette::ButtonText);
    const int size = m_look.symbolSize;
    painter.drawPixmap((width() - size) / 2, (height() - size) / 2,
                       sidebarSymbol(m_symbol, size, color, devicePixelRatioF(),
                                     isChecked() ? m_look.selectedWeight : SymbolWeight::Regular));
}

} // namespace qv

#include "ui/timeline/menu_row.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace qv {

MenuRow::MenuRow(QMenu& menu, QAction& action) : m_menu(menu), m_action(action) {}

QHBoxLayout* MenuRow::makeRowLayout(int spacing) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 12, 4);
    row->setSpacing(spacing);
    return row;
}

void MenuRow::paintEvent(QPaintEvent*) {
    if (!isEnabled() || m_menu.activeAction() != &m_action)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor highlight = palette().color(QPalette::Highlight);
    highlight.setAlphaF(0.22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 4, 4);
}

} // namespace qv

#include "ui/settings/settings_sidebar.h"

#include "project/localized_text.h"
#include "ui/common/hex_color.h"
#include "ui/common/text_styles.h"
#include "ui/settings/symbol_icon.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qv {

SettingsSidebar::SettingsSidebar(SettingsPage selected, QWidget* parent) : QWidget(parent), m_selected(selected) {
    setFixedWidth(width);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFont(fixedSizeFont(16));
}

int SettingsSidebar::symbolSize() const {
    return QFontInfo(font()).pixelSize();
}

void SettingsSidebar::setSelectedPage(SettingsPage page) {
    if (m_selected == page) return;
    m_selected = page;
    update();
}

QRect SettingsSidebar::rowRect(SettingsPage page) const {
    const int index = int(allSettingsPages().indexOf(page));
    return QRect(inset, topMargin + index * rowHeight, width - 2 * inset, rowHeight);
}

void SettingsSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const int side = symbolSize();
    for (SettingsPage page : allSettingsPages()) {
        const QRect row = rowRect(page);
        if (page == m_selected) {
            QPainterPath path;
            path.addRoundedRect(QRectF(row), 5, 5);
            QColor tint = AppColor::appAccent();
            tint.setAlphaF(0.2);
            painter.fillPath(path, tint);
            if (hasFocus()) {
                painter.setPen(QPen(AppColor::appAccent(), 1));
                painter.drawPath(path);
            }
        }
        const QColor text = palette().color(QPalette::WindowText);
        // The symbol is the title's size, centred in its 20-wide frame.
        painter.drawPixmap(QPoint(row.left() + 10 + (20 - side) / 2, row.center().y() - side / 2),
                           symbolPixmap(iconName(page), side, text, devicePixelRatioF()));
        painter.setPen(text);
        const QRect title = row.adjusted(40, 0, -6, 0);
        painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(localizedText(titleKey(page)), Qt::ElideRight, title.width()));
    }
}

void SettingsSidebar::mousePressEvent(QMouseEvent* event) {
    for (SettingsPage page : allSettingsPages()) {
        if (rowRect(page).contains(event->position().toPoint())) {
            setSelectedPage(page);
            emit pageChosen(page);
            return;
        }
    }
}

void SettingsSidebar::keyPressEvent(QKeyEvent* event) {
    const auto& pages = allSettingsPages();
    const int index = int(pages.indexOf(m_selected));
    int next = index;
    if (event->key() == Qt::Key_Up) next = std::max(0, index - 1);
    else if (event->key() == Qt::Key_Down) next = std::min(int(pages.size()) - 1, index + 1);
    else return QWidget::keyPressEvent(event);
    if (next != index) {
        setSelectedPage(pages[next]);
        emit pageChosen(pages[next]);
    }
}

void SettingsSidebar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) update();
    QWidget::changeEvent(event);
}

} // namespace qv

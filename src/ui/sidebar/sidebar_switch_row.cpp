#include "ui/sidebar/sidebar_switch_row.h"

#include "project/localized_text.h"
#include "ui/common/switch_button.h"
#include "ui/sidebar/sidebar_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace qv {

SidebarSwitchRow::SidebarSwitchRow(const char* labelKey, std::function<bool()> isOn,
                                   std::function<void(bool)> request, QWidget* parent)
    : QWidget(parent), m_labelKey(labelKey), m_isOn(std::move(isOn)), m_request(std::move(request)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setFont(textStyleFont(m_labelStyle));
    m_switch = new SwitchButton(this);
    layout->addWidget(m_label);
    layout->addStretch(1);
    layout->addWidget(m_switch);
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool requested) {
        m_request(requested);
        refresh();
    });
    retranslate();
    refresh();
}

void SidebarSwitchRow::refresh() {
    m_switch->setChecked(m_isOn());
}

void SidebarSwitchRow::setSymbol(const QString& name) {
    if (!m_symbol) {
        m_symbol = new QLabel(this);
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, m_symbol);
    }
    m_symbolName = name;
    drawSymbol();
}

void SidebarSwitchRow::setLabelStyle(TextStyle style) {
    m_labelStyle = style;
    m_label->setFont(textStyleFont(style));
    drawSymbol();
}

// A symbol is as big as the text beside it.
void SidebarSwitchRow::drawSymbol() {
    if (m_symbol)
        m_symbol->setPixmap(sidebarSymbol(m_symbolName, textStyleSize(m_labelStyle), palette().color(QPalette::WindowText),
                                          devicePixelRatioF()));
}

void SidebarSwitchRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SidebarSwitchRow::retranslate() {
    m_label->setText(localizedText(m_labelKey));
    m_switch->setAccessibleName(m_label->text());
}

} // namespace qv

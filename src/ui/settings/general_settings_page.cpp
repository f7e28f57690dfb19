#include "ui/settings/general_settings_page.h"

#include "base/settings_keys.h"
#include "project/localized_text.h"
#include "ui/common/focused_wheel.h"
#include "ui/settings/account_row.h"
#include "ui/settings/settings_form.h"

#include <QComboBox>
#include <QEvent>

namespace qv {

GeneralSettingsPage::GeneralSettingsPage(QWidget* parent)
    : QWidget(parent), m_account(new AccountRow(SettingsViewModel::shared(), this)),
      m_interval(new QComboBox(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* accountForm = new SettingsForm(this);
    m_accountRow = new SettingsRow(m_account, accountForm);
    accountForm->addWidget(m_accountRow);
    layout->addWidget(accountForm);
    layout->addSpacing(12);
    auto* form = new SettingsForm(this);
    m_intervalRow = new SettingsRow(m_interval, form);
    form->addWidget(m_intervalRow);
    layout->addWidget(form);
    layout->addStretch();

    m_interval->setMinimumWidth(160);
    takeWheelOnlyWhenFocused(*m_interval);
    for (UpdateCheckInterval interval : allUpdateCheckIntervals()) m_interval->addItem({}, rawValue(interval));
    retranslate();
    m_interval->setCurrentIndex(int(allUpdateCheckIntervals().indexOf(SettingsKeys::updateCheckInterval.read())));

    connect(m_interval, &QComboBox::activated, this, [](int index) {
        SettingsKeys::updateCheckInterval.write(allUpdateCheckIntervals().value(index));
    });
}

void GeneralSettingsPage::retranslate() {
    m_accountRow->setText(localizedText("account"));
    m_intervalRow->setText(localizedText("check_interval"));
    for (int i = 0; i < m_interval->count(); ++i)
        m_interval->setItemText(i, localizedText(labelKey(allUpdateCheckIntervals()[i]).toUtf8().constData()));
}

void GeneralSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv

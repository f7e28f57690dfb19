#include "ui/settings/general_settings_page.h"

#include "base/settings_keys.h"
#include "project/app_language.h"
#include "project/localized_text.h"
#include "ui/settings/account_row.h"
#include "ui/settings/settings_form.h"

#include <QComboBox>
#include <QEvent>

namespace qv {

GeneralSettingsPage::GeneralSettingsPage(QWidget* parent)
    : QWidget(parent), m_interval(new QComboBox(this)), m_language(new QComboBox(this)),
      m_account(new AccountRow(SettingsViewModel::shared(), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* accountForm = new SettingsForm(this);
    m_accountRow = new SettingsRow(m_account, accountForm);
    accountForm->addWidget(m_accountRow);
    layout->addWidget(accountForm);
    layout->addSpacing(12);
    auto* form = new SettingsForm(this);
    m_intervalRow = new SettingsRow(m_interval, form);
    m_languageRow = new SettingsRow(m_language, form);
    form->addWidget(m_intervalRow);
    form->addDivider();
    form->addWidget(m_languageRow);
    layout->addWidget(form);
    layout->addStretch();

    m_interval->setMinimumWidth(160);
    m_language->setMinimumWidth(160);
    for (UpdateCheckInterval interval : allUpdateCheckIntervals()) m_interval->addItem({}, rawValue(interval));
    for (AppLanguage language : allAppLanguages()) m_language->addItem({}, rawValue(language));
    retranslate();
    m_interval->setCurrentIndex(int(allUpdateCheckIntervals().indexOf(SettingsKeys::updateCheckInterval.read())));

    connect(m_interval, &QComboBox::activated, this, [](int index) {
        SettingsKeys::updateCheckInterval.write(allUpdateCheckIntervals().value(index));
    });
    // Deferred: switching retranslates every window, this picker included.
    connect(m_language, &QComboBox::activated, this, [](int index) {
        const AppLanguage language = allAppLanguages().value(index);
        QMetaObject::invokeMethod(
            &LanguageManager::shared(), [language] { LanguageManager::shared().setSelectedLanguage(language); },
            Qt::QueuedConnection);
    });
}

void GeneralSettingsPage::retranslate() {
    m_accountRow->label()->setText(localizedText("account"));
    m_intervalRow->label()->setText(localizedText("check_interval"));
    m_languageRow->label()->setText(localizedText("language"));
    for (int i = 0; i < m_interval->count(); ++i)
        m_interval->setItemText(i, localizedText(labelKey(allUpdateCheckIntervals()[i]).toUtf8().constData()));
    for (int i = 0; i < m_language->count(); ++i)
        m_language->setItemText(i, localizedText(labelKey(allAppLanguages()[i]).toUtf8().constData()));
    // The language in use, whichever picker chose it.
    m_language->setCurrentIndex(int(allAppLanguages().indexOf(LanguageManager::shared().selectedLanguage())));
}

void GeneralSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv

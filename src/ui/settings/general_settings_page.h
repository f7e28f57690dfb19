#pragma once

#include <QWidget>

class QComboBox;

namespace qv {

class AccountRow;
class SettingsRow;

// The account, how often the launcher looks for updates, and the in-app language.
class GeneralSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsPage(QWidget* parent = nullptr);

    QComboBox* intervalPicker() const { return m_interval; }
    QComboBox* languagePicker() const { return m_language; }
    AccountRow* accountRow() const { return m_account; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QComboBox* m_interval;
    QComboBox* m_language;
    AccountRow* m_account;
    SettingsRow* m_accountRow;
    SettingsRow* m_intervalRow;
    SettingsRow* m_languageRow;
};

} // namespace qv

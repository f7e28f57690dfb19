#pragma once

#include <QWidget>

class QComboBox;

namespace qv {

class AccountRow;
class SettingsRow;

// The account and how often the launcher looks for updates. The in-app language has no control
// here: it is the one stored under "app_language" at start.
class GeneralSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsPage(QWidget* parent = nullptr);

    QComboBox* intervalPicker() const { return m_interval; }
    AccountRow* accountRow() const { return m_account; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    // In the page's order, top to bottom: the focus chain follows the order widgets are made in.
    AccountRow* m_account;
    QComboBox* m_interval;
    SettingsRow* m_accountRow;
    SettingsRow* m_intervalRow;
};

} // namespace qv

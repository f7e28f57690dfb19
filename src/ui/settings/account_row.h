#pragma once

#include "account/settings_view_model.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace qv {

// The account on the general page: the signed-in user's name and details with "Sign Out", or
// "Not signed in" with "Sign In…", which opens the login window. It follows the settings
// window's account model.
class AccountRow : public QWidget {
    Q_OBJECT
public:
    explicit AccountRow(SettingsViewModel& model, QWidget* parent = nullptr);

    QLabel* nameLabel() const { return m_name; }
    QLabel* detailLabel() const { return m_detail; }
    QPushButton* button() const { return m_button; }
    bool showsUser() const { return m_signedIn; }

    // The name shown: the user's name, else the messaging-app nickname, else the phone number.
    static QString titleText(const UserSettingsInfo& info);
    // The line under it: the phone number and the nickname, whichever are set and not the title.
    static QString detailText(const UserSettingsInfo& info);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showUser(const UserSettingsInfo& info);
    void retranslate();
    void buttonClicked();

    SettingsViewModel& m_model;
    QLabel* m_name;
    QLabel* m_detail;
    QPushButton* m_button;
    bool m_signedIn = false;
    QString m_userName;
    QString m_initial; // drawn in the avatar circle
};

} // namespace qv

#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace qv {

struct UserInfo;

// The signed-in user as the settings window shows it: six display-ready texts.
struct UserSettingsInfo {
    QString avatar;
    QString name;
    QString phone;
    QString wechat;
    QString id;
    QString uuid;

    static UserSettingsInfo fromUser(const UserInfo& user);
    bool operator==(const UserSettingsInfo&) const = default;
};

// The settings window's view of the signed-in user, refreshed on "LoginSuccessNotification" and
// on every later change of the signed-in user, with the two sign-outs of the settings side.
// Main thread only.
class SettingsViewModel : public QObject {
    Q_OBJECT
public:
    static SettingsViewModel& shared();
    explicit SettingsViewModel(QObject* parent = nullptr);

    const UserSettingsInfo& userInfo() const { return m_userInfo; }

    // Takes the signed-in user, if any; with nobody signed in the record stays as it is.
    void loadUserInfo();
    // Signs out and empties the record; `done` runs once the stored user has been erased.
    void logoutKeepingWindows(std::function<void()> done = {});
    // The same, then asks the application to close the settings window and the launcher and
    // show the login window (signOutWindowsRequested).
    void logout();

signals:
    void userInfoChanged(const qv::UserSettingsInfo& info);
    void signOutWindowsRequested();

private:
    void setUserInfo(const UserSettingsInfo& info);

    UserSettingsInfo m_userInfo;
};

} // namespace qv

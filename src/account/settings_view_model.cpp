#include "account/settings_view_model.h"

#include "account/user_manager.h"
#include "base/notification_center.h"

#include <QPointer>

namespace qv {

UserSettingsInfo UserSettingsInfo::fromUser(const UserInfo& user) {
    return {user.avatar, user.name, user.phone, user.wechat, QString::number(user.id), QString::number(user.uuid)};
}

SettingsViewModel& SettingsViewModel::shared() {
    static SettingsViewModel* model = new SettingsViewModel;
    return *model;
}

SettingsViewModel::SettingsViewModel(QObject* parent) : QObject(parent) {
    if (const auto& user = UserManager::shared().currentUser()) m_userInfo = UserSettingsInfo::fromUser(*user);
    // Queued, so the refresh comes after the posting code has returned.
    NotificationCenter::defaultCenter().addObserver(NotificationName::loginSuccess, this, [this](const Notification&) {
        QMetaObject::invokeMethod(this, &SettingsViewModel::loadUserInfo, Qt::QueuedConnection);
    });
    // Every change of the signed-in user reaches the window too: a sign-in by SMS announces
    // nothing, and a sign-out after the start-up token check must not leave the user shown.
    connect(&UserManager::shared(), &UserManager::currentUserChanged, this, [this] {
        const auto& user = UserManager::shared().currentUser();
        const UserSettingsInfo info = user ? UserSettingsInfo::fromUser(*user) : UserSettingsInfo{};
        if (info != m_userInfo) setUserInfo(info);
    }, Qt::QueuedConnection);
}

void SettingsViewModel::loadUserInfo() {
    if (const auto& user = UserManager::shared().currentUser()) setUserInfo(UserSettingsInfo::fromUser(*user));
}

void SettingsViewModel::setUserInfo(const UserSettingsInfo& info) {
    m_userInfo = info;
    emit userInfoChanged(m_userInfo);
}

void SettingsViewModel::logoutKeepingWindows(std::function<void()> done) {
    UserManager::shared().logout(std::move(done));
    setUserInfo({});
}

void SettingsViewModel::logout() {
    logoutKeepingWindows();
    emit signOutWindowsRequested();
}

} // namespace qv

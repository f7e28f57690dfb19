#include "account/user_manager.h"

#include "account/encrypted_store.h"

#include <QJsonDocument>
#include <QPointer>

namespace qv {

UserInfo UserInfo::fromStored(const StoredUserInfo& stored) {
    return {stored.uid,   stored.nickname, stored.avatarUrl,    stored.mobile,   stored.weixinNickname,
            stored.token, stored.uuid,     stored.refreshToken, stored.userType, stored.expire};
}

void UserStore::read(std::function<void(std::optional<StoredUserInfo>)> done) {
    EncryptedStore::shared().read(userInfoKey, [done = std::move(done)](std::optional<QByteArray> json) {
        done(json ? StoredUserInfo::decode(*json) : std::nullopt);
    });
}

void UserStore::write(const std::optional<StoredUserInfo>& info, std::function<void()> done) {
    std::optional<QByteArray> json;
    if (info) json = QJsonDocument(info->toJson()).toJson(QJsonDocument::Compact);
    EncryptedStore::shared().write(userInfoKey, json, std::move(done));
}

UserManager& UserManager::shared() {
    static UserManager* manager = new UserManager;
    return *manager;
}

UserManager::UserManager(QObject* parent) : QObject(parent) {
    // Restored on a later turn: the first readers see the signed-out state.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QPointer<UserManager> self(this);
            UserStore::read([self](std::optional<StoredUserInfo> stored) {
                if (!self) return;
                if (stored) self->setState(UserInfo::fromStored(*stored));
                self->m_isRestored = true;
                emit self->restored();
            });
        },
        Qt::QueuedConnection);
}

void UserManager::login(const UserInfo& user) {
    setState(user);
}

void UserManager::logout(std::function<void()> done) {
    QPointer<UserManager> self(this);
    UserStore::write(std::nullopt, [self, done = std::move(done)] {
        if (self) self->setState(std::nullopt);
        if (done) done();
    });
}

void UserManager::setState(std::optional<UserInfo> user) {
    const bool signedIn = user.has_value();
    m_currentUser = std::move(user);
    m_isLogin = signedIn;
    emit isLoginChanged(m_isLogin);
    emit currentUserChanged();
}

} // namespace qv

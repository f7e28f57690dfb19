#pragma once

#include "account/account_records.h"

#include <QObject>

#include <functional>
#include <optional>

namespace qv {

// The signed-in user as the windows see it.
struct UserInfo {
    qint64 id = 0;
    QString name;
    QString avatar;
    QString phone;
    QString wechat;
    QString token;
    qint64 uuid = 0;
    QString refreshToken;
    qint64 userType = 0;
    qint64 expireTime = 0;

    static UserInfo fromStored(const StoredUserInfo& stored);
};

// The stored record of the signed-in user, sealed in the encrypted store under "user_info".
class UserStore {
public:
    static inline const QString userInfoKey = QStringLiteral("user_info");

    static void read(std::function<void(std::optional<StoredUserInfo>)> done);
    static void write(const std::optional<StoredUserInfo>& info, std::function<void()> done = {});
};

// Who is signed in. Restores the stored user when first used; main thread only.
class UserManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY isLoginChanged)
public:
    static UserManager& shared();
    explicit UserManager(QObject* parent = nullptr);

    const std::optional<UserInfo>& currentUser() const { return m_currentUser; }
    bool isLogin() const { return m_isLogin; }
    // The stored record has been read (the start-up restore is over).
    bool isRestored() const { return m_isRestored; }

    // Publishes the user; the caller has stored the matching record.
    void login(const UserInfo& user);
    // Erases the stored record, then publishes the signed-out state and calls `done`, so a
    // caller that ends the process afterwards leaves no stored user behind.
    void logout(std::function<void()> done = {});

signals:
    void currentUserChanged();
    void isLoginChanged(bool isLogin);
    // The stored record has been read at start (whether or not it held a user).
    void restored();

private:
    void setState(std::optional<UserInfo> user);

    std::optional<UserInfo> m_currentUser;
    bool m_isLogin = false;
    bool m_isRestored = false;
};

} // namespace qv

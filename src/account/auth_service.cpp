#include "account/auth_service.h"

#include "account/account_api.h"
#include "account/user_manager.h"
#include "base/logging.h"

#include <QPointer>

#include <cstdio>

namespace qv {

namespace {

void printFailure(const QString& reason) {
    std::fprintf(stdout, "Token validation failed: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

AuthService& AuthService::shared() {
    static AuthService* service = new AuthService;
    return *service;
}

AuthService::AuthService(QObject* parent) : QObject(parent) {}

void AuthService::validateToken(std::function<void(TokenCheck)> done) {
    QPointer<AuthService> self(this);
    UserStore::read([self, done = std::move(done)](std::optional<StoredUserInfo> stored) {
        if (!self || !stored || stored->token.isEmpty()) {
            done(TokenCheck::failed);
            return;
        }
        const bool sent = AccountApi::shared().requestUserInfo(stored->token, self, [done](const AccountReply& reply) {
            if (!reply.transferred()) {
                printFailure(reply.transferError);
                done(TokenCheck::failed);
                return;
            }
            if (reply.httpStatus != 200) {
                done(reply.httpStatus == 401 ? TokenCheck::rejected : TokenCheck::failed);
                return;
            }
            const std::optional<UserInfoResponse> answer = UserInfoResponse::decode(reply.body);
            if (!answer) {
                printFailure(UserInfoResponse::decodeError(reply.body));
                done(TokenCheck::failed);
                return;
            }
            const StoredUserInfo updated = StoredUserInfo::fromLoginData(answer->data);
            UserStore::write(updated, [updated, done] {
                UserManager::shared().login(UserInfo::fromStored(updated));
                done(TokenCheck::accepted);
            });
        });
        if (!sent) done(TokenCheck::failed);
    });
}

void AuthService::checkRestoredSignIn(std::function<void(TokenCheck)> done) {
    QPointer<AuthService> self(this);
    auto check = [self, done = std::move(done)] {
        if (!self || !UserManager::shared().isLogin()) {
            if (done) done(TokenCheck::failed);
            return;
        }
        self->validateToken([done](TokenCheck result) {
            if (result != TokenCheck::rejected) {
                if (done) done(result);
                return;
            }
            QV_LOG_INFO("The account service no longer accepts the stored sign-in; signing out");
            UserManager::shared().logout([done, result] {
                if (done) done(result);
            });
        });
    };
    UserManager& users = UserManager::shared();
    if (users.isRestored()) check();
    else connect(&users, &UserManager::restored, this, check, Qt::SingleShotConnection);
}

} // namespace qv

#include "account/auth_service.h"

#include "account/account_api.h"
#include "account/user_manager.h"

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

void AuthService::validateToken(std::function<void(bool)> done) {
    QPointer<AuthService> self(this);
    UserStore::read([self, done = std::move(done)](std::optional<StoredUserInfo> stored) {
        if (!self || !stored || stored->token.isEmpty()) {
            done(false);
            return;
        }
        const bool sent = AccountApi::shared().requestUserInfo(stored->token, self, [done](const AccountReply& reply) {
            if (!reply.transferred()) {
                printFailure(reply.transferError);
                done(false);
                return;
            }
            if (reply.httpStatus != 200) {
                done(false);
                return;
            }
            const std::optional<UserInfoResponse> answer = UserInfoResponse::decode(reply.body);
            if (!answer) {
                printFailure(UserInfoResponse::decodeError(reply.body));
                done(false);
                return;
            }
            const StoredUserInfo updated = StoredUserInfo::fromLoginData(answer->data);
            UserStore::write(updated, [updated, done] {
                UserManager::shared().login(UserInfo::fromStored(updated));
                done(true);
            });
        });
        if (!sent) done(false);
    });
}

} // namespace qv

#include "account/sign_in_completion.h"

#include "account/user_manager.h"
#include "base/notification_center.h"

namespace qv {

SignInCompletion& SignInCompletion::shared() {
    static SignInCompletion* completion = new SignInCompletion;
    return *completion;
}

void SignInCompletion::complete(const StoredUserInfo& record, bool announce) {
    UserStore::write(record, [record, announce] {
        UserManager::shared().login(UserInfo::fromStored(record));
        if (announce)
            NotificationCenter::defaultCenter().post(NotificationName::loginSuccess, {},
                                                     {{QStringLiteral("userInfo"), record.toJson().toVariantMap()}});
        emit SignInCompletion::shared().completed();
    });
}

} // namespace qv

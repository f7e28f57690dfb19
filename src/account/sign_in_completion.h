#pragma once

#include "account/account_records.h"

#include <QObject>

namespace qv {

// The common end of both sign-ins: the record is stored (and the store has finished), the user
// is signed in, and `completed` tells the login window's owner to close it and show the
// launcher or the permission window. It does not depend on the view model that received the
// answer, which may already be gone.
class SignInCompletion : public QObject {
    Q_OBJECT
public:
    static SignInCompletion& shared();

    // `announce` posts "LoginSuccessNotification" with the record under "userInfo" (QR sign-in).
    void complete(const StoredUserInfo& record, bool announce);

signals:
    void completed();
};

} // namespace qv

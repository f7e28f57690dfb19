#pragma once

#include <QObject>

#include <functional>

namespace qv {

// How the account service answered a token check.
enum class TokenCheck {
    accepted, // the new record is stored and the user signed in with it
    rejected, // the service refused the token (HTTP 401): the sign-in has expired
    failed,   // nothing to check, no answer, or an answer that says nothing of the token
};

// Checks the stored login token against the account service and, when it is accepted, replaces
// the stored user and the signed-in user with the service's current data.
class AuthService : public QObject {
    Q_OBJECT
public:
    static AuthService& shared();
    explicit AuthService(QObject* parent = nullptr);

    // A transfer failure or an answer that does not decode writes one line "Token validation
    // failed: <reason>" to standard output; the token itself is never written anywhere. The
    // stored record is left as it was unless the check is accepted.
    void validateToken(std::function<void(TokenCheck)> done);

    // The check of the application's start: once the signed-in user has been restored from the
    // stored record, that user is checked, and a token the service refuses signs the user out
    // (an unreachable service keeps the user). `done`, if given, runs with the outcome.
    void checkRestoredSignIn(std::function<void(TokenCheck)> done = {});
};

} // namespace qv

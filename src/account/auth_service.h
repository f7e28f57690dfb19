#pragma once

#include <QObject>

#include <functional>

namespace qv {

// Checks the stored login token against the account service and, when it is accepted, replaces
// the stored user and the signed-in user with the service's current data.
class AuthService : public QObject {
    Q_OBJECT
public:
    static AuthService& shared();
    explicit AuthService(QObject* parent = nullptr);

    // Calls `done` with true once the new record is stored. A transfer failure or an answer
    // that does not decode writes one line "Token validation failed: <reason>" to standard
    // output; the token itself is never written anywhere.
    void validateToken(std::function<void(bool)> done);
};

} // namespace qv

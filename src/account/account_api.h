#pragma once

#include "account/account_records.h"
#include "base/settings_key.h"

#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace qv {

// The account web API's hosts: origins without a path; "isDev" chooses between them.
namespace AccountSettingsKeys {
inline const SettingsKey<QString> productionHost{QStringLiteral("accountApiProductionHost"),
                                                 QStringLiteral("https://api.quorvex.app")};
inline const SettingsKey<QString> developmentHost{QStringLiteral("accountApiDevelopmentHost"),
                                                  QStringLiteral("https://api-dev.quorvex.app")};
// The web site whose terms and privacy pages the login window links to.
inline const SettingsKey<QString> webSite{QStringLiteral("accountWebSite"), QStringLiteral("https://www.quorvex.app")};
} // namespace AccountSettingsKeys

// Why a request got the user nowhere, for the views to say in the user's language.
struct AccountProblem {
    enum class Kind {
        unreachable, // no connection to the service
        timedOut,    // no answer within the request's time-out
        refused,     // the service said no: an HTTP error status or a code of its own
        malformed,   // an answer the service does not send
        notSetUp,    // the service's address is not a secure one
        invalidPhoneNumber,
        missingCode,
    };
    Kind kind;
    qint64 code = 0; // refused: the HTTP status or the service's code

    bool operator==(const AccountProblem&) const = default;
};

// How one request ended. `transferError` is empty when the transfer itself succeeded.
struct AccountReply {
    QString transferError;
    bool timedOut = false;
    int httpStatus = 0;
    QByteArray body;

    bool transferred() const { return transferError.isEmpty(); }
    // No answer; nothing when an answer arrived for its body to judge.
    std::optional<AccountProblem> transferProblem() const;
    // Why an answer whose body does not do got nowhere: its HTTP error status when it has one,
    // else `bodyProblem`. The body alone decides success, whatever the status.
    AccountProblem answerProblem(AccountProblem bodyProblem) const;
};

// Sends the account requests over Qt Network from the main thread. The base address is read at
// every request, so switching "isDev" takes effect at once. Answers arrive on the main thread
// and are dropped when the given context is gone. Nothing of a request (token, code, body) is
// logged.
class AccountApi : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const AccountReply&)>;
    static constexpr std::chrono::seconds defaultTimeout{60};

    static AccountApi& shared();
    explicit AccountApi(QObject* parent = nullptr);

    // The chosen host plus the path, or nothing when that does not parse as an http(s) URL.
    static std::optional<QUrl> endpoint(const QString& path);
    // Tests shorten every request's time-out to this; none by default.
    void setTimeoutLimit(std::optional<std::chrono::milliseconds> limit) { m_timeoutLimit = limit; }

    // Each returns false, sending nothing, when the address cannot be made.
    bool requestQRCode(QObject* context, Handler handler);
    bool queryLoginStatus(const LoginStatusRequest& request, QObject* context, Handler handler);
    bool requestUserInfo(const QString& token, QObject* context, Handler handler);
    bool requestSmsCode(const QString& phone, QObject* context, Handler handler);
    bool smsLogin(const LoginRequest& request, QObject* context, Handler handler);

private:
    bool send(const QString& path, const QList<QPair<QString, QString>>& query, const QByteArray& verb,
              const std::optional<QJsonObject>& body, const QList<QPair<QByteArray, QByteArray>>& headers,
              std::chrono::milliseconds timeout, QObject* context, Handler handler);

    QNetworkAccessManager m_network;
    std::optional<std::chrono::milliseconds> m_timeoutLimit;
};

} // namespace qv

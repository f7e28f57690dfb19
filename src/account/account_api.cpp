#include "account/account_api.h"

#include "base/secure_url.h"
#include "base/settings_keys.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <algorithm>

namespace qv {

std::optional<AccountProblem> AccountReply::transferProblem() const {
    if (timedOut) return AccountProblem{AccountProblem::Kind::timedOut};
    if (!transferred()) return AccountProblem{AccountProblem::Kind::unreachable};
    return std::nullopt;
}

AccountProblem AccountReply::answerProblem(AccountProblem bodyProblem) const {
    if (httpStatus >= 400) return AccountProblem{AccountProblem::Kind::refused, httpStatus};
    return bodyProblem;
}

AccountApi& AccountApi::shared() {
    static AccountApi* api = new AccountApi;
    return *api;
}

AccountApi::AccountApi(QObject* parent) : QObject(parent) {}

std::optional<QUrl> AccountApi::endpoint(const QString& path) {
    const QString base = SettingsKeys::isDev.read() ? AccountSettingsKeys::developmentHost.read()
                                                    : AccountSettingsKeys::productionHost.read();
    const QUrl url(base + path, QUrl::StrictMode);
    // A bearer token goes with most requests: never in the clear beyond this machine.
    if (!isSecureOrLoopbackUrl(url)) return std::nullopt;
    return url;
}

bool AccountApi::requestQRCode(QObject* context, Handler handler) {
    return send(QStringLiteral("/api/account/v1/weixin_show_mp_qrcode"), {}, "GET", std::nullopt, {}, defaultTimeout,
                context, std::move(handler));
}

bool AccountApi::queryLoginStatus(const LoginStatusRequest& request, QObject* context, Handler handler) {
    return send(QStringLiteral("/api/account/v1/weixin_query_mp_stat"), {}, "POST", request.toJson(),
                {{"Content-Type", "application/json"}}, std::chrono::seconds(60), context, std::move(handler));
}

bool AccountApi::requestUserInfo(const QString& token, QObject* context, Handler handler) {
    return send(QStringLiteral("/api/qv/v1/user_info"), {}, "GET", std::nullopt,
                {{"Authorization", "Bearer " + token.toUtf8()}}, std::chrono::seconds(10), context,
                std::move(handler));
}

bool AccountApi::requestSmsCode(const QString& phone, QObject* context, Handler handler) {
    return send(QStringLiteral("/api/account/v1/sms_code"),
                {{QStringLiteral("business"), QStringLiteral("5")}, {QStringLiteral("phone"), phone}}, "GET",
                std::nullopt, {}, std::chrono::seconds(60), context, std::move(handler));
}

bool AccountApi::smsLogin(const LoginRequest& request, QObject* context, Handler handler) {
    return send(QStringLiteral("/api/account/v1/sms_login"), {}, "POST", request.toJson(),
                {{"Content-Type", "application/json"}}, std::chrono::seconds(60), context, std::move(handler));
}

bool AccountApi::send(const QString& path, const QList<QPair<QString, QString>>& query, const QByteArray& verb,
                      const std::optional<QJsonObject>& body, const QList<QPair<QByteArray, QByteArray>>& headers,
                      std::chrono::milliseconds timeout, QObject* context, Handler handler) {
    std::optional<QUrl> url = endpoint(path);
    if (!url) return false;
    if (!query.isEmpty()) {
        QUrlQuery items;
        // Encoded fully, so a "+" or "&" typed into a field cannot change the query.
        for (const auto& [name, value] : query)
            items.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(name)),
                               QString::fromUtf8(QUrl::toPercentEncoding(value)));
        url->setQuery(items);
    }
    QNetworkRequest request(*url);
    request.setTransferTimeout(int(m_timeoutLimit ? std::min(timeout, *m_timeoutLimit).count() : timeout.count()));
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    const QByteArray payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply* reply = m_network.sendCustomRequest(request, verb, payload);
    connect(reply, &QNetworkReply::finished, context, [reply, handler = std::move(handler)] {
        AccountReply answer;
        // An HTTP error status still delivered an answer; everything else is a failed transfer.
        const int error = reply->error();
        const bool httpStatusError = (error >= QNetworkReply::ContentAccessDenied && error < QNetworkReply::ProtocolUnknownError) ||
                                     (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
        if (error != QNetworkReply::NoError && !httpStatusError) answer.transferError = reply->errorString();
        // The transfer time-out aborts the reply; nothing else here does while its context lives.
        answer.timedOut = error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError;
        answer.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        handler(answer);
    });
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
}

} // namespace qv

#pragma once

#include "base/json_reader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace qv {

// The records the account web API sends and receives. Decoding is strict: a required key that is
// missing, null or of another type fails the whole record; other keys are ignored.

// The content of a QR sign-in code and its lifetime.
struct WeixinData {
    QString ticket;
    qint64 expireSeconds = 0;
    QString url; // the text encoded in the QR code

    static WeixinData fromJson(const JsonObjectReader& object);
};

struct WeixinQRData {
    QString token; // the attempt's token, sent back by every status query
    QString url;
    WeixinData weixinData;

    static WeixinQRData fromJson(const JsonObjectReader& object);
};

struct WeixinQRResponse {
    qint64 code = 0;
    WeixinQRData data;
    std::optional<QString> msg;

    static std::optional<WeixinQRResponse> decode(const QByteArray& body);
};

// The body of a QR sign-in status query.
struct LoginStatusRequest {
    qint64 business = 5;
    QString token;

    QJsonObject toJson() const;
};

// The login data both sign-ins receive; the user-info answer carries the same fields.
struct WeixinLoginStatusData {
    QString avatarUrl;
    qint64 createdAt = 0;
    qint64 expire = 0;
    QString mobile;
    QString nickname;
    QString refreshToken;
    QString token;
    qint64 uid = 0;
    qint64 userType = 0;
    qint64 uuid = 0;
    QString weixinNickname;

    static WeixinLoginStatusData fromJson(const JsonObjectReader& object);
};
using UserData = WeixinLoginStatusData;

struct WeixinLoginStatusResponse {
    qint64 code = 0;
    std::optional<WeixinLoginStatusData> data;
    std::optional<QString> msg;

    static std::optional<WeixinLoginStatusResponse> decode(const QByteArray& body);
    // Signed in: code 200 with login data.
    std::optional<WeixinLoginStatusData> signedInData() const;
};
// The SMS sign-in answer has the same form.
using SMSLoginResponse = WeixinLoginStatusResponse;

struct UserInfoResponse {
    qint64 code = 0;
    UserData data;
    std::optional<QString> msg;

    static std::optional<UserInfoResponse> decode(const QByteArray& body);
    // The decoding failure's description, for the token check's one line of output.
    static QString decodeError(const QByteArray& body);
};

struct SMSCodeResponse {
    qint64 code = 0;
    std::optional<QString> msg;

    static std::optional<SMSCodeResponse> decode(const QByteArray& body);
};

// The body of an SMS sign-in.
struct LoginRequest {
    qint64 business = 5;
    QString code;
    QString phone;

    QJsonObject toJson() const;
};

// The record kept for the signed-in user (camel-case keys).
struct StoredUserInfo {
    QString avatarUrl;
    qint64 createdAt = 0;
    qint64 expire = 0;
    QString nickname;
    QString token;
    QString refreshToken;
    QString mobile;
    qint64 uid = 0;
    qint64 uuid = 0;
    qint64 userType = 0;
    QString weixinNickname;

    static StoredUserInfo fromLoginData(const WeixinLoginStatusData& data);

    QJsonObject toJson() const;
    static std::optional<StoredUserInfo> decode(const QByteArray& json);

    bool operator==(const StoredUserInfo&) const = default;
};

} // namespace qv

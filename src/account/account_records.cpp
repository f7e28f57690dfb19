#include "account/account_records.h"

#include <QJsonDocument>

namespace qv {

namespace {

template <class T, class Decode>
std::optional<T> decodeOrNothing(const QByteArray& body, Decode&& decode) {
    try {
        return decode(parseJsonObject(body));
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

} // namespace

WeixinData WeixinData::fromJson(const JsonObjectReader& object) {
    return {object.requiredString(QStringLiteral("ticket")),
            object.requiredInt64(QStringLiteral("expire_seconds")), object.requiredString(QStringLiteral("url"))};
}

WeixinQRData WeixinQRData::fromJson(const JsonObjectReader& object) {
    return {object.requiredString(QStringLiteral("token")), object.requiredString(QStringLiteral("url")),
            WeixinData::fromJson(object.requiredObject(QStringLiteral("weixin_data")))};
}

std::optional<WeixinQRResponse> WeixinQRResponse::decode(const QByteArray& body) {
    return decodeOrNothing<WeixinQRResponse>(body, [](const JsonObjectReader& object) {
        return WeixinQRResponse{object.requiredInt64(QStringLiteral("code")),
                                WeixinQRData::fromJson(object.requiredObject(QStringLiteral("data"))),
                                object.optionalString(QStringLiteral("msg"))};
    });
}

QJsonObject LoginStatusRequest::toJson() const {
    return {{QStringLiteral("business"), business}, {QStringLiteral("token"), token}};
}

WeixinLoginStatusData WeixinLoginStatusData::fromJson(const JsonObjectReader& object) {
    WeixinLoginStatusData data;
    data.avatarUrl = object.requiredString(QStringLiteral("avatar_url"));
    data.createdAt = object.requiredInt64(QStringLiteral("created_at"));
    data.expire = object.requiredInt64(QStringLiteral("expire"));
    data.mobile = object.requiredString(QStringLiteral("mobile"));
    data.nickname = object.requiredString(QStringLiteral("nickname"));
    data.refreshToken = object.requiredString(QStringLiteral("refresh_token"));
    data.token = object.requiredString(QStringLiteral("token"));
    data.uid = object.requiredInt64(QStringLiteral("uid"));
    data.userType = object.requiredInt64(QStringLiteral("user_type"));
    data.uuid = object.requiredInt64(QStringLiteral("uuid"));
    data.weixinNickname = object.requiredString(QStringLiteral("weixin_nickname"));
    return data;
}

std::optional<WeixinLoginStatusResponse> WeixinLoginStatusResponse::decode(const QByteArray& body) {
    return decodeOrNothing<WeixinLoginStatusResponse>(body, [](const JsonObjectReader& object) {
        WeixinLoginStatusResponse response;
        response.code = object.requiredInt64(QStringLiteral("code"));
        if (const auto data = object.optional(QStringLiteral("data")))
            response.data = WeixinLoginStatusData::fromJson(data->toObject());
        response.msg = object.optionalString(QStringLiteral("msg"));
        return response;
    });
}

std::optional<WeixinLoginStatusData> WeixinLoginStatusResponse::signedInData() const {
    return code == 200 ? data : std::nullopt;
}

std::optional<UserInfoResponse> UserInfoResponse::decode(const QByteArray& body) {
    return decodeOrNothing<UserInfoResponse>(body, [](const JsonObjectReader& object) {
        return UserInfoResponse{object.requiredInt64(QStringLiteral("code")),
                                UserData::fromJson(object.requiredObject(QStringLiteral("data"))),
                                object.optionalString(QStringLiteral("msg"))};
    });
}

QString UserInfoResponse::decodeError(const QByteArray& body) {
    try {
        const JsonObjectReader object = parseJsonObject(body);
        object.requiredInt64(QStringLiteral("code"));
        UserData::fromJson(object.requiredObject(QStringLiteral("data")));
        return {};
    } catch (const JsonDecodeError& error) {
        return error.path().isEmpty() ? error.reason() : error.path() + QStringLiteral(": ") + error.reason();
    }
}

std::optional<SMSCodeResponse> SMSCodeResponse::decode(const QByteArray& body) {
    return decodeOrNothing<SMSCodeResponse>(body, [](const JsonObjectReader& object) {
        return SMSCodeResponse{object.requiredInt64(QStringLiteral("code")),
                               object.optionalString(QStringLiteral("msg"))};
    });
}

QJsonObject LoginRequest::toJson() const {
    return {{QStringLiteral("business"), business}, {QStringLiteral("code"), code}, {QStringLiteral("phone"), phone}};
}

StoredUserInfo StoredUserInfo::fromLoginData(const WeixinLoginStatusData& data) {
    return {data.avatarUrl, data.createdAt, data.expire,  data.nickname, data.token,         data.refreshToken,
            data.mobile,    data.uid,       data.uuid,    data.userType,  data.weixinNickname};
}

QJsonObject StoredUserInfo::toJson() const {
    return {{QStringLiteral("avatarUrl"), avatarUrl},   {QStringLiteral("createdAt"), createdAt},
            {QStringLiteral("expire"), expire},         {QStringLiteral("nickname"), nickname},
            {QStringLiteral("token"), token},           {QStringLiteral("refreshToken"), refreshToken},
            {QStringLiteral("mobile"), mobile},         {QStringLiteral("uid"), uid},
            {QStringLiteral("uuid"), uuid},             {QStringLiteral("userType"), userType},
            {QStringLiteral("weixinNickname"), weixinNickname}};
}

std::optional<StoredUserInfo> StoredUserInfo::decode(const QByteArray& json) {
    return decodeOrNothing<StoredUserInfo>(json, [](const JsonObjectReader& object) {
        StoredUserInfo info;
        info.avatarUrl = object.requiredString(QStringLiteral("avatarUrl"));
        info.createdAt = object.requiredInt64(QStringLiteral("createdAt"));
        info.expire = object.requiredInt64(QStringLiteral("expire"));
        info.nickname = object.requiredString(QStringLiteral("nickname"));
        info.token = object.requiredString(QStringLiteral("token"));
        info.refreshToken = object.requiredString(QStringLiteral("refreshToken"));
        info.mobile = object.requiredString(QStringLiteral("mobile"));
        info.uid = object.requiredInt64(QStringLiteral("uid"));
        info.uuid = object.requiredInt64(QStringLiteral("uuid"));
        info.userType = object.requiredInt64(QStringLiteral("userType"));
        info.weixinNickname = object.requiredString(QStringLiteral("weixinNickname"));
        return info;
    });
}

} // namespace qv

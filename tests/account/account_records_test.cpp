#include "account/account_records.h"
#include "account/account_test_server.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qv {
namespace {

QByteArray bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

TEST(AccountRecords, QRAnswerIsUsedWhateverItsCodeButMustBeComplete) {
    const auto used = WeixinQRResponse::decode(
        R"({"code":500,"data":{"token":"t","url":"u","weixin_data":{"ticket":"k","expire_seconds":120,"url":"https://qr"}}})");
    ASSERT_TRUE(used);
    EXPECT_EQ(used->data.weixinData.url, QStringLiteral("https://qr"));
    EXPECT_EQ(used->data.weixinData.expireSeconds, 120);
    EXPECT_FALSE(WeixinQRResponse::decode(
        R"({"code":200,"data":{"token":"t","url":"u","weixin_data":{"expire_seconds":120,"url":"https://qr"}}})"));
    EXPECT_FALSE(WeixinQRResponse::decode("not json"));
}

TEST(AccountRecords, StatusAnswerSignsInOnlyWithCode200AndCompleteData) {
    const std::string complete = test::loginDataJson();
    struct Case {
        std::string body;
        bool signedIn;
    };
    const Case cases[] = {
        {R"({"code":200,"data":)" + complete + "}", true},
        {R"({"code":200})", false},
        {R"({"code":200,"data":null})", false},
        {R"({"code":201,"data":)" + complete + "}", false},
        {R"({"code":200,"data":)" + test::loginDataJson("Ada", "t", 1, "weixin_nickname") + "}", false},
        {R"({"data":)" + complete + "}", false},
    };
    for (const Case& c : cases) {
        const auto answer = WeixinLoginStatusResponse::decode(bytes(c.body));
        EXPECT_EQ(answer && answer->signedInData().has_value(), c.signedIn) << c.body;
    }
}

TEST(AccountRecords, StoredRecordCarriesEveryValueAndRoundTrips) {
    const auto answer = WeixinLoginStatusResponse::decode(bytes(R"({"code":200,"data":)" + test::loginDataJson() + "}"));
    ASSERT_TRUE(answer && answer->data);
    const StoredUserInfo stored = StoredUserInfo::fromLoginData(*answer->data);
    EXPECT_EQ(stored.expire, 456);
    EXPECT_EQ(stored.createdAt, 123);
    EXPECT_EQ(stored.userType, -1);
    EXPECT_EQ(stored.uid, 42);
    EXPECT_EQ(stored.weixinNickname, QStringLiteral("ada_wx"));
    const QByteArray json = QJsonDocument(stored.toJson()).toJson();
    EXPECT_EQ(StoredUserInfo::decode(json), stored);
    EXPECT_TRUE(QJsonDocument::fromJson(json).object().contains(QStringLiteral("refreshToken")));
}

TEST(AccountRecords, RequestBodiesHaveExactlyTheirKeys) {
    const QJsonObject status = LoginStatusRequest{5, QStringLiteral("abc")}.toJson();
    EXPECT_EQ(status, (QJsonObject{{"business", 5}, {"token", "abc"}}));
    const QJsonObject sms = LoginRequest{5, QStringLiteral("123456"), QStringLiteral("13800000000")}.toJson();
    EXPECT_EQ(sms, (QJsonObject{{"business", 5}, {"code", "123456"}, {"phone", "13800000000"}}));
}

TEST(AccountRecords, UserInfoAnswerNeedsEveryField) {
    EXPECT_TRUE(UserInfoResponse::decode(bytes(R"({"code":500,"data":)" + test::loginDataJson() + "}")));
    const QByteArray lacking = bytes(R"({"code":200,"data":)" + test::loginDataJson("A", "t", 1, "mobile") + "}");
    EXPECT_FALSE(UserInfoResponse::decode(lacking));
    EXPECT_TRUE(UserInfoResponse::decodeError(lacking).contains(QStringLiteral("mobile")));
}

} // namespace
} // namespace qv

#include "account/account_api.h"
#include "account/account_test_server.h"
#include "account/auth_service.h"
#include "account/login_view_model.h"
#include "account/phone_login_view_model.h"
#include "account/settings_view_model.h"
#include "account/sign_in_completion.h"
#include "account/user_manager.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "support/posted_notifications.h"
#include "support/test_support.h"

#include <zbar.h>

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::CannedAnswer;

using test::qrPath;
using test::statusPath;
using test::userInfoPath;
using test::smsCodePath;
using test::smsLoginPath;

std::string qrAnswer(const std::string& token, long long expireSeconds, const std::string& url) {
    return R"({"code":200,"data":{"token":")" + token + R"(","url":"x","weixin_data":{"ticket":"k","expire_seconds":)" +
           std::to_string(expireSeconds) + R"(,"url":")" + url + R"("}}})";
}

QString decodeQRCode(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image frame(gray.width(), gray.height(), "Y800", pixels.constData(), pixels.size());
    if (scanner.scan(frame) <= 0) return {};
    return QString::fromStdString(frame.symbol_begin()->get_data());
}

// A GET carries no body and so no body headers.
void expectPlainGet(const test::SeenRequest& request) {
    EXPECT_EQ(request.method, "GET") << request.path;
    EXPECT_TRUE(request.body.empty()) << request.path;
    EXPECT_FALSE(request.headers.count("Content-Type")) << request.path;
}

void clearStoredUser() {
    bool done = false;
    UserStore::write(std::nullopt, [&] { done = true; });
    test::waitUntil([&] { return done; }, 30s);
}

class SignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearStoredUser();
        SettingsKeys::isDev.reset();
    }
    test::AccountTestServer server;
};

TEST_F(SignInTest, QRCodeIsFetchedDrawnDecodablyAndRenewed) {
    // The body decides, whatever the HTTP status.
    server.answer(qrPath, CannedAnswer{500, qrAnswer("attempt-1", 600, "https://qr.example/abc")});
    LoginViewModel model;
    EXPECT_TRUE(model.isLoading());
    ASSERT_TRUE(test::waitUntil([&] { return !model.qrCodeImage().isNull(); }));
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(decodeQRCode(model.qrCodeImage()), QStringLiteral("https://qr.example/abc"));
    EXPECT_EQ(model.token(), QStringLiteral("attempt-1"));
    EXPECT_EQ(model.refreshInterval(), std::chrono::milliseconds(570s));
    EXPECT_EQ(model.statusInterval(), LoginViewModel::statusCheckInterval);
    expectPlainGet(server.requests(qrPath).first());

    // A failed renewal keeps the code, the attempt and both timers.
    server.answer(qrPath, CannedAnswer{200, R"({"code":200,"data":{}})"});
    const QImage shown = model.qrCodeImage();
    model.fetchQRCode();
    ASSERT_TRUE(test::waitUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(model.qrCodeImage(), shown);
    EXPECT_EQ(model.token(), QStringLiteral("attempt-1"));
    EXPECT_TRUE(model.refreshInterval() && model.statusInterval());

    model.cleanup();
    EXPECT_TRUE(model.qrCodeImage().isNull());
    EXPECT_FALSE(model.token() || model.refreshInterval() || model.statusInterval());
}

TEST(QRCodeRenewal, PeriodIsThirtySecondsShortOfTheLifetimeButAtLeastAMinute) {
    const std::pair<qint64, qint64> cases[] = {{600, 570}, {120, 90}, {91, 61}, {90, 60}, {60, 60}, {0, 60}, {-5, 60}};
    for (const auto& [expire, period] : cases)
        EXPECT_EQ(LoginViewModel::refreshPeriod(expire).count(), period) << expire;
}

TEST_F(SignInTest, ConfirmedQRSignInStoresAnnouncesOnceAndIgnoresLaterAnswers) {
    server.answer(qrPath, CannedAnswer{200, qrAnswer("attempt-7", 120, "https://qr.example/7")});
    std::atomic<int> polls = 0;
    server.answer(statusPath, [&](const test::SeenRequest&) {
        // Not yet, then signed in on every later poll.
        // The body decides, whatever the HTTP status.
        return ++polls < 2 ? CannedAnswer{200, R"({"code":201})"} : CannedAnswer{502, test::signedInAnswer("Grace", "tok-q")};
    });
    test::PostedNotifications announced(NotificationName::loginSuccess);
    QSignalSpy completed(&SignInCompletion::shared(), &SignInCompletion::completed);

    LoginViewModel model(true, 20ms);
    ASSERT_TRUE(test::waitUntil([&] { return completed.count() == 1; }));
    EXPECT_TRUE(model.isLoggedIn());
    EXPECT_FALSE(model.statusInterval() || model.refreshInterval());

    const QList<test::SeenRequest> queries = server.requests(statusPath);
    ASSERT_GE(queries.size(), 2);
    EXPECT_EQ(queries.first().method, "POST");
    EXPECT_EQ(queries.first().headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(queries.first().body)).object(),
              (QJsonObject{{"business", 5}, {"token", "attempt-7"}}));

    const auto stored = test::storedUser();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->token, QStringLiteral("tok-q"));
    EXPECT_EQ(UserManager::shared().currentUser()->name, QStringLiteral("Grace"));
    ASSERT_EQ(announced.notifications.size(), 1);
    EXPECT_EQ(announced.notifications.first().userInfo.value("userInfo").toMap().value("nickname"),
              QStringLiteral("Grace"));

    // Answers of polls that were under way change nothing more.
    model.fetchQRCode();
    test::waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(announced.notifications.size(), 1);
}

TEST_F(SignInTest, SmsCodeStartsTheResendWaitOnlyOnSuccess) {
    server.answer(smsCodePath, CannedAnswer{429, R"({"code":429,"msg":"slow down"})"});
    PhoneLoginViewModel model(5ms);
    model.setPhoneNumber(QStringLiteral("2380000000"));
    model.sendCode();
    EXPECT_FALSE(model.isLoading()); // an invalid number sends nothing
    EXPECT_TRUE(server.requests(smsCodePath).isEmpty());

    // Full-width digits pass the check and go out as ASCII.
    model.setPhoneNumber(QStringLiteral("１３８-0000-0000"));
    EXPECT_EQ(model.phoneNumber(), QStringLiteral("１３８00000000"));
    model.sendCode();
    EXPECT_TRUE(model.isLoading());
    ASSERT_TRUE(test::waitUntil([&] { return !model.isLoading(); }));
    EXPECT_TRUE(model.canSendCode());
    ASSERT_EQ(server.requests(smsCodePath).size(), 1);
    EXPECT_EQ(server.requests(smsCodePath).first().query, "business=5&phone=13800000000");
    expectPlainGet(server.requests(smsCodePath).first());

    // The body decides, whatever the HTTP status.
    server.answer(smsCodePath, CannedAnswer{503, R"({"code":200})"});
    QList<int> shown;
    QObject::connect(&model, &PhoneLoginViewModel::countdownSecondsChanged, [&](int seconds) { shown.append(seconds); });
    model.sendCode();
    ASSERT_TRUE(test::waitUntil([&] { return !model.canSendCode(); }));
    EXPECT_EQ(model.countdownSeconds(), 60);
    ASSERT_TRUE(test::waitUntil([&] { return model.canSendCode(); }));
    ASSERT_EQ(shown.size(), 61);
    EXPECT_EQ(shown.first(), 60);
    EXPECT_EQ(shown.last(), 0);
}

TEST(PhoneInput, FieldsKeepNumericCharactersWithinTheirLength) {
    PhoneLoginViewModel model;
    const std::pair<const char*, const char*> phones[] = {
        {"138 0000-0000", "13800000000"}, {"1380000000012", "13800000000"}, {"13a8", "138"}, {"", ""},
        // Digits outside the basic plane are one character each.
        {"\U0001D7CF3800000000999", "\U0001D7CF3800000000"}};
    for (const auto& [typed, kept] : phones) {
        model.setPhoneNumber(QString::fromUtf8(typed));
        EXPECT_EQ(model.phoneNumber(), QString::fromUtf8(kept)) << typed;
    }
    model.setVerificationCode(QStringLiteral("12a34567"));
    EXPECT_EQ(model.verificationCode(), QStringLiteral("123456"));
    EXPECT_TRUE(PhoneLoginViewModel::isValidPhoneNumber(QStringLiteral("１３８００００００００")));
    EXPECT_TRUE(PhoneLoginViewModel::isValidPhoneNumber(QString::fromUtf8("\U0001D7CF3800000000")));
    EXPECT_FALSE(PhoneLoginViewModel::isValidPhoneNumber(QStringLiteral("1380000000½")));
    EXPECT_FALSE(PhoneLoginViewModel::isValidPhoneNumber(QStringLiteral("23800000000")));
}

TEST_F(SignInTest, SmsSignInCompletesEvenAfterTheViewIsGoneAndAnnouncesNothing) {
    server.answer(smsLoginPath, CannedAnswer{500, test::signedInAnswer("Lin", "tok-sms")});
    test::PostedNotifications announced(NotificationName::loginSuccess);
    QSignalSpy completed(&SignInCompletion::shared(), &SignInCompletion::completed);
    {
        PhoneLoginViewModel model;
        model.setPhoneNumber(QStringLiteral("13800000000"));
        model.login(); // no code yet: nothing
        EXPECT_FALSE(model.isLoading());
        model.setVerificationCode(QStringLiteral("１２３４５６"));
        model.login();
        EXPECT_TRUE(model.isLoading());
    }
    ASSERT_TRUE(test::waitUntil([&] { return completed.count() == 1; }));
    const auto request = server.requests(smsLoginPath).first();
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object(),
              (QJsonObject{{"business", 5}, {"code", "123456"}, {"phone", "13800000000"}}));
    EXPECT_EQ(test::storedUser()->token, QStringLiteral("tok-sms"));
    EXPECT_TRUE(announced.notifications.isEmpty());
}

TEST_F(SignInTest, FailedSmsSignInStoresNothing) {
    const std::string answers[] = {R"({"code":401,"msg":"bad code"})", R"({"code":200})",
                                   R"({"code":200,"data":)" + test::loginDataJson("A", "t", 1, "uuid") + "}"};
    for (const std::string& answer : answers) {
        server.answer(smsLoginPath, CannedAnswer{200, answer});
        PhoneLoginViewModel model;
        model.setPhoneNumber(QStringLiteral("13800000000"));
        model.setVerificationCode(QStringLiteral("123456"));
        model.login();
        ASSERT_TRUE(test::waitUntil([&] { return !model.isLoading(); }));
        EXPECT_FALSE(test::storedUser()) << answer;
    }
}

TEST_F(SignInTest, TokenValidationOutcomes) {
    bool answered = false;
    bool valid = true;
    TokenCheck outcome = TokenCheck::accepted;
    auto validate = [&] {
        answered = false;
        AuthService::shared().validateToken([&](TokenCheck result) {
            outcome = result;
            valid = result == TokenCheck::accepted;
            answered = true;
        });
        return test::waitUntil([&] { return answered; }, 30s);
    };
    auto store = [&](const QString& token) {
        StoredUserInfo record;
        record.token = token;
        record.nickname = QStringLiteral("Old");
        bool done = false;
        UserStore::write(record, [&] { done = true; });
        test::waitUntil([&] { return done; }, 30s);
    };

    // Nobody signed in, or an empty token: no request.
    ASSERT_TRUE(validate());
    EXPECT_FALSE(valid);
    store({});
    ASSERT_TRUE(validate());
    EXPECT_FALSE(valid);
    EXPECT_TRUE(server.requests(userInfoPath).isEmpty());

    store(QStringLiteral("tok-old"));
    server.answer(userInfoPath, CannedAnswer{401, R"({"code":401})"});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(validate());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(valid);
    EXPECT_EQ(outcome, TokenCheck::rejected);
    EXPECT_EQ(test::storedUser()->token, QStringLiteral("tok-old"));
    EXPECT_EQ(server.requests(userInfoPath).first().headers.find("Authorization")->second, "Bearer tok-old");
    expectPlainGet(server.requests(userInfoPath).first());

    server.answer(userInfoPath, CannedAnswer{200, R"({"code":200,"data":)" + test::loginDataJson("N", "t", 1, "mobile") + "}"});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(validate());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Token validation failed: ", 0), 0u) << printed;
    EXPECT_EQ(printed.find("tok-old"), std::string::npos);
    EXPECT_FALSE(valid);
    EXPECT_EQ(test::storedUser()->nickname, QStringLiteral("Old"));

    server.answer(userInfoPath, CannedAnswer{200, R"({"code":500,"data":)" + test::loginDataJson("New", "tok-new") + "}"});
    ASSERT_TRUE(validate());
    EXPECT_TRUE(valid);
    EXPECT_EQ(test::storedUser()->nickname, QStringLiteral("New"));
    EXPECT_EQ(test::storedUser()->token, QStringLiteral("tok-new"));
    EXPECT_EQ(UserManager::shared().currentUser()->name, QStringLiteral("New"));

    // A failed transfer: one line on standard output, the record kept.
    AccountSettingsKeys::productionHost.write(QStringLiteral("http://127.0.0.1:1")); // nothing listens there
    testing::internal::CaptureStdout();
    ASSERT_TRUE(validate());
    const std::string failure = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(valid);
    EXPECT_EQ(failure.rfind("Token validation failed: ", 0), 0u) << failure;
    EXPECT_EQ(test::storedUser()->token, QStringLiteral("tok-new"));
}

// The check after the start-up restore: a refused token signs out, anything else keeps the user.
TEST_F(SignInTest, StartUpCheckSignsOutOnlyWhenTheServiceRefusesTheToken) {
    struct Case {
        int status;
        std::string body;
        TokenCheck expected;
        bool signedInAfter;
    };
    const Case cases[] = {
        {200, R"({"code":200,"data":)" + test::loginDataJson("Fresh", "tok-fresh") + "}", TokenCheck::accepted, true},
        {500, R"({"code":500})", TokenCheck::failed, true},
        {401, R"({"code":401,"msg":"token expired"})", TokenCheck::rejected, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const StoredUserInfo record = StoredUserInfo::fromLoginData(
            *WeixinLoginStatusResponse::decode(QByteArray::fromStdString(test::signedInAnswer()))->data);
        bool written = false;
        UserStore::write(record, [&] { written = true; });
        ASSERT_TRUE(test::waitUntil([&] { return written; }, 30s));
        UserManager::shared().login(UserInfo::fromStored(record));
        server.answer(userInfoPath, CannedAnswer{c.status, c.body});

        std::optional<TokenCheck> outcome;
        AuthService::shared().checkRestoredSignIn([&](TokenCheck result) { outcome = result; });
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 30s));
        EXPECT_EQ(*outcome, c.expected);
        EXPECT_EQ(UserManager::shared().isLogin(), c.signedInAfter);
        EXPECT_EQ(test::storedUser().has_value(), c.signedInAfter);
    }
    // Nobody signed in: nothing is asked.
    const qsizetype asked = server.requests(userInfoPath).size();
    std::optional<TokenCheck> outcome;
    AuthService::shared().checkRestoredSignIn([&](TokenCheck result) { outcome = result; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, TokenCheck::failed);
    EXPECT_EQ(server.requests(userInfoPath).size(), asked);
}

TEST_F(SignInTest, DeveloperModeSendsToTheOtherHostAtOnce) {
    test::AccountTestServer development;
    AccountSettingsKeys::productionHost.write(server.origin());
    AccountSettingsKeys::developmentHost.write(development.origin());
    server.answer(qrPath, CannedAnswer{200, qrAnswer("p", 120, "prod")});
    development.answer(qrPath, CannedAnswer{200, qrAnswer("d", 120, "dev")});
    LoginViewModel model;
    ASSERT_TRUE(test::waitUntil([&] { return model.token().has_value(); }));
    EXPECT_EQ(model.token(), QStringLiteral("p"));
    SettingsKeys::isDev.write(true);
    model.fetchQRCode();
    ASSERT_TRUE(test::waitUntil([&] { return model.token() == QStringLiteral("d"); }));
    SettingsKeys::isDev.reset();
    AccountSettingsKeys::developmentHost.reset();
}

TEST(AccountApi, AnAddressThatDoesNotParseSendsNothing) {
    const QString hosts[] = {QStringLiteral("not a host"), QStringLiteral("ftp://127.0.0.1"), QString()};
    for (const QString& host : hosts) {
        AccountSettingsKeys::productionHost.write(host);
        EXPECT_FALSE(AccountApi::endpoint(QStringLiteral("/api/qv/v1/user_info"))) << host.toStdString();
        LoginViewModel model;
        EXPECT_FALSE(model.isLoading());
    }
    AccountSettingsKeys::productionHost.reset();
}

// The bearer token goes with the requests: plain http is for local servers only.
TEST(AccountApi, PlainHttpOnlyToLoopbackAddresses) {
    const std::pair<QString, bool> hosts[] = {
        {QStringLiteral("https://api.example.org"), true},   {QStringLiteral("http://127.0.0.1:8080"), true},
        {QStringLiteral("http://[::1]:8080"), true},         {QStringLiteral("http://api.example.org"), false},
        {QStringLiteral("http://192.168.1.20:8080"), false}, {QStringLiteral("http://127.0.0.1.example.org"), false},
    };
    for (const auto& [host, allowed] : hosts) {
        AccountSettingsKeys::productionHost.write(host);
        EXPECT_EQ(AccountApi::endpoint(QStringLiteral("/api/qv/v1/user_info")).has_value(), allowed)
            << host.toStdString();
    }
    AccountSettingsKeys::productionHost.reset();
}

TEST(SettingsViewModel, ShowsTheSignedInUserAndEmptiesOnSignOut) {
    UserInfo user;
    user.id = 42;
    user.uuid = -1001;
    user.name = QStringLiteral("Ada");
    UserManager::shared().login(user);
    SettingsViewModel model;
    EXPECT_EQ(model.userInfo().id, QStringLiteral("42"));
    EXPECT_EQ(model.userInfo().uuid, QStringLiteral("-1001"));

    user.name = QStringLiteral("Grace");
    UserManager::shared().login(user);
    NotificationCenter::defaultCenter().post(NotificationName::loginSuccess);
    EXPECT_EQ(model.userInfo().name, QStringLiteral("Ada")); // refreshed on the next turn
    ASSERT_TRUE(test::waitUntil([&] { return model.userInfo().name == QStringLiteral("Grace"); }));

    bool erased = false;
    model.logoutKeepingWindows([&] { erased = true; });
    EXPECT_EQ(model.userInfo(), UserSettingsInfo{});
    ASSERT_TRUE(test::waitUntil([&] { return erased; }, 30s));
    EXPECT_FALSE(UserManager::shared().isLogin());
    model.loadUserInfo(); // nobody signed in: unchanged
    EXPECT_EQ(model.userInfo(), UserSettingsInfo{});
}

} // namespace
} // namespace qv

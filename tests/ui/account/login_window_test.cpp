#include "account/account_test_server.h"
#include "account/login_view_model.h"
#include "project/app_language.h"
#include "project/localized_text.h"
#include "shell/window_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/account/account_window_steps.h"
#include "ui/account/login_parts.h"
#include "ui/account/login_window.h"
#include "ui/account/phone_login_view.h"
#include "ui/account/qr_login_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::CannedAnswer;
using CodeArea = QrLoginView::CodeArea;

using test::qrPath;
using test::smsCodePath;
const std::string goodCode =
    R"({"code":200,"data":{"token":"t1","url":"x","weixin_data":{"ticket":"k","expire_seconds":300,"url":"https://qr.example/t1"}}})";

TEST(LoginWindow, QRAreaFollowsTheRequests) {
    test::AccountTestServer server;
    server.answer(qrPath, CannedAnswer{500, "{}"});
    LoginWindow window;
    window.show();
    EXPECT_EQ(window.qrView()->codeArea(), CodeArea::Spinner);
    ASSERT_TRUE(test::waitUntil([&] { return !window.model().isLoading(); }));
    EXPECT_EQ(window.qrView()->codeArea(), CodeArea::Placeholder);

    server.answer(qrPath, CannedAnswer{200, goodCode});
    QTest::mouseClick(window.qrView()->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(window.qrView()->codeArea(), CodeArea::Spinner);
    ASSERT_TRUE(test::waitUntil([&] { return window.qrView()->codeArea() == CodeArea::Code; }));

    // To the phone sign-in and back: the attempt is dropped and a new code requested.
    QTest::mouseClick(window.qrView()->phoneButton(), Qt::LeftButton);
    EXPECT_EQ(window.loginType(), LoginWindow::LoginType::Phone);
    EXPECT_FALSE(window.model().token());
    ASSERT_TRUE(window.phoneView());
    QTest::mouseClick(window.phoneView()->backButton(), Qt::LeftButton);
    EXPECT_EQ(window.loginType(), LoginWindow::LoginType::Wechat);
    EXPECT_EQ(window.qrView()->codeArea(), CodeArea::Spinner);
    ASSERT_TRUE(test::waitUntil([&] { return window.model().token().has_value(); }));
    EXPECT_EQ(server.requests(qrPath).size(), 3);
}

TEST(LoginWindow, PhoneFieldsKeepToTheirRulesAndTheCodeControlCountsDown) {
    test::AccountTestServer server;
    server.answer(smsCodePath, CannedAnswer{200, R"({"code":200})"});
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    PhoneLoginView view;
    view.show();
    QTest::keyClicks(view.phoneField(), QStringLiteral("13a8"));
    EXPECT_EQ(view.phoneField()->text(), QStringLiteral("138"));
    view.phoneField()->clear();
    view.phoneField()->insert(QStringLiteral("1380000000012"));
    EXPECT_EQ(view.phoneField()->text(), QStringLiteral("13800000000"));
    view.codeField()->insert(QStringLiteral("12a34567"));
    EXPECT_EQ(view.codeField()->text(), QStringLiteral("123456"));

    QTest::mouseClick(view.sendCodeButton(), Qt::LeftButton);
    EXPECT_TRUE(view.codeControlBusy());
    ASSERT_TRUE(test::waitUntil([&] { return view.countdown()->isVisible(); }));
    EXPECT_EQ(view.countdown()->text(), QStringLiteral("Resend (60s)"));

    // A ten-digit number sends nothing and shows no spinner.
    PhoneLoginView other;
    other.phoneField()->insert(QStringLiteral("1380000000"));
    QTest::mouseClick(other.sendCodeButton(), Qt::LeftButton);
    EXPECT_FALSE(other.codeControlBusy());
    EXPECT_EQ(server.requests(smsCodePath).size(), 1);
}

TEST(LoginWindow, TermsLinksOpenTheSitesPages) {
    EXPECT_EQ(TermsLine::termsUrl().path(), QStringLiteral("/policies/protocal.html"));
    EXPECT_EQ(TermsLine::privacyUrl().path(), QStringLiteral("/policies/privacy.html"));
    EXPECT_EQ(TermsLine::privacyUrl().scheme(), QStringLiteral("https"));
}

TEST(AccountWindowSteps, SignInShowsTheLauncherOnlyWithBothPermissions) {
    WindowManager& windows = WindowManager::shared();
    const std::tuple<bool, bool, const char*> cases[] = {
        {true, true, "main"}, {true, false, "permission"}, {false, true, "permission"}};
    for (const auto& [screen, accessibility, shown] : cases) {
        windows.setLoginMaker([] { return new LoginWindow(nullptr, false); });
        windows.showLoginWindow();
        ASSERT_TRUE(windows.hasWindow(QStringLiteral("login")));
        finishSignIn(screen, accessibility);
        EXPECT_FALSE(windows.hasWindow(QStringLiteral("login")));
        EXPECT_TRUE(windows.hasWindow(QString::fromLatin1(shown))) << shown;
        windows.closeWindow(QStringLiteral("main"));
        windows.closeWindow(QStringLiteral("permission"));
    }
}

TEST(AccountWindowSteps, InstallingMakesTheRealWindows) {
    test::AccountTestServer server;
    server.answer(qrPath, CannedAnswer{200, goodCode});
    installSettingsAndAccount();
    WindowManager& windows = WindowManager::shared();
    windows.showLoginWindow();
    EXPECT_TRUE(qobject_cast<LoginWindow*>(windows.window(QStringLiteral("login"))));
    windows.showSettings(QStringLiteral("about"));
    EXPECT_TRUE(windows.window(QStringLiteral("settings"))->inherits("qv::SettingsWindow"));
    EXPECT_EQ(localizedText("about"), LanguageManager::shared().localized(QStringLiteral("about")));
    windows.closeWindow(QStringLiteral("login"));
    windows.closeWindow(QStringLiteral("settings"));
}

TEST(LoginScreenshots, BothViewsInEveryLanguage) {
    test::AccountTestServer server;
    server.answer(qrPath, CannedAnswer{200, goodCode});
    const std::pair<AppLanguage, const char*> languages[] = {
        {AppLanguage::English, "en"}, {AppLanguage::Chinese, "zh-Hans"}, {AppLanguage::TraditionalChinese, "zh-Hant"}};
    for (const auto& [language, suffix] : languages) {
        LanguageManager::shared().setSelectedLanguage(language);
        LoginWindow window;
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return window.qrView()->codeArea() == CodeArea::Code; }));
        EXPECT_FALSE(test::saveScreenshot(window, QStringLiteral("login_qr_%1").arg(suffix)).isEmpty());
        window.showPhoneSignIn();
        QCoreApplication::processEvents();
        EXPECT_FALSE(test::saveScreenshot(window, QStringLiteral("login_phone_%1").arg(suffix)).isEmpty());
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
}

} // namespace
} // namespace qv

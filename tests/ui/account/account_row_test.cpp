// The account as a user reaches it: the settings window's general page, the login window it
// opens, the local account server answering, and the row following every change of the user.
#include "account/account_test_server.h"
#include "account/auth_service.h"
#include "account/settings_view_model.h"
#include "account/user_manager.h"
#include "project/app_language.h"
#include "shell/window_manager.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/account/account_window_steps.h"
#include "ui/account/login_window.h"
#include "ui/account/phone_login_view.h"
#include "ui/account/qr_login_view.h"
#include "ui/settings/account_row.h"
#include "ui/settings/general_settings_page.h"
#include "ui/settings/settings_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::CannedAnswer;

using test::qrPath;
using test::statusPath;
using test::smsLoginPath;
const std::string qrCode =
    R"({"code":200,"data":{"token":"t1","url":"x","weixin_data":{"ticket":"k","expire_seconds":300,"url":"https://qr.example/t1"}}})";

class AccountRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        installSettingsAndAccount();
        ASSERT_TRUE(test::waitUntil([] { return UserManager::shared().isRestored(); }, 30s));
        server.answer(qrPath, CannedAnswer{200, qrCode});
        // Not confirmed on the phone until the test says so.
        server.answer(statusPath, [this](const test::SeenRequest&) {
            return confirmed ? CannedAnswer{200, test::signedInAnswer("Ada", "tok-qr")} : CannedAnswer{200, R"({"code":201})"};
        });
        server.answer(smsLoginPath, CannedAnswer{200, test::signedInAnswer("Lin", "tok-sms")});
    }
    void TearDown() override {
        WindowManager& windows = WindowManager::shared();
        for (const QString& identifier : windows.identifiers())
            windows.closeWindow(identifier);
        bool erased = false;
        UserManager::shared().logout([&] { erased = true; });
        test::waitUntil([&] { return erased; }, 30s);
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    }

    // The row of the settings window's general page, opened as the application opens it.
    AccountRow* openSettingsRow() {
        WindowManager::shared().showSettings(QStringLiteral("general"));
        auto* window = qobject_cast<SettingsWindow*>(WindowManager::shared().window(QStringLiteral("settings")));
        if (!window) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* page = qobject_cast<GeneralSettingsPage*>(window->pageWidget());
        return page ? page->accountRow() : nullptr;
    }
    LoginWindow* loginWindow() {
        return qobject_cast<LoginWindow*>(WindowManager::shared().window(QStringLiteral("login")));
    }

    test::AccountTestServer server;
    std::atomic<bool> confirmed = false;
};

TEST_F(AccountRowTest, SignInByQRShowsTheUserAndSignOutClearsIt) {
    AccountRow* row = openSettingsRow();
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->showsUser());
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Not signed in"));
    EXPECT_EQ(row->button()->text(), QStringLiteral("Sign In…"));

    QTest::mouseClick(row->button(), Qt::LeftButton);
    LoginWindow* login = loginWindow();
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return login->qrView()->codeArea() == QrLoginView::CodeArea::Code; }));
    confirmed = true; // the user scans and confirms on the phone
    ASSERT_TRUE(test::waitUntil([&] { return row->showsUser(); }, 15s));
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Ada"));
    EXPECT_EQ(row->detailLabel()->text(), QStringLiteral("13800000000 · ada_wx"));
    EXPECT_EQ(row->button()->text(), QStringLiteral("Sign Out"));
    EXPECT_TRUE(test::waitUntil([] { return !WindowManager::shared().isWindowVisible(QStringLiteral("login")); }));
    EXPECT_EQ(test::storedUser()->token, QStringLiteral("tok-qr"));

    QTest::mouseClick(row->button(), Qt::LeftButton);
    // The full sign-out: the settings window and the launcher close, the login window opens.
    EXPECT_TRUE(test::waitUntil([] { return WindowManager::shared().isWindowVisible(QStringLiteral("login")); }));
    EXPECT_FALSE(WindowManager::shared().isWindowVisible(QStringLiteral("settings")));
    EXPECT_FALSE(WindowManager::shared().isWindowVisible(QStringLiteral("main")));
    ASSERT_TRUE(test::waitUntil([] { return !UserManager::shared().isLogin(); }, 30s));
    EXPECT_FALSE(test::storedUser());
    AccountRow* reopened = openSettingsRow();
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(test::waitUntil([&] { return !reopened->showsUser(); }));
    EXPECT_EQ(reopened->nameLabel()->text(), QStringLiteral("Not signed in"));
}

// The SMS sign-in announces nothing; the row still follows the signed-in user.
TEST_F(AccountRowTest, SignInBySmsShowsTheUser) {
    AccountRow* row = openSettingsRow();
    ASSERT_TRUE(row);
    QTest::mouseClick(row->button(), Qt::LeftButton);
    LoginWindow* login = loginWindow();
    ASSERT_TRUE(login);
    QTest::mouseClick(login->qrView()->phoneButton(), Qt::LeftButton);
    PhoneLoginView* phone = login->phoneView();
    ASSERT_TRUE(phone);
    QTest::keyClicks(phone->phoneField(), QStringLiteral("13800000000"));
    QTest::keyClicks(phone->codeField(), QStringLiteral("123456"));
    QTest::mouseClick(phone->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return row->showsUser(); }, 15s));
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Lin"));
    EXPECT_EQ(test::storedUser()->token, QStringLiteral("tok-sms"));
}

// A sign-in the service no longer accepts leaves the row when the start-up check finds it out.
TEST_F(AccountRowTest, AnExpiredSignInLeavesTheRow) {
    StoredUserInfo record;
    record.uid = 7;
    record.nickname = QStringLiteral("Ada");
    record.token = QStringLiteral("tok-old");
    bool written = false;
    UserStore::write(record, [&] { written = true; });
    ASSERT_TRUE(test::waitUntil([&] { return written; }, 30s));
    UserManager::shared().login(UserInfo::fromStored(record));
    AccountRow* row = openSettingsRow();
    ASSERT_TRUE(row);
    ASSERT_TRUE(test::waitUntil([&] { return row->showsUser(); }));

    server.answer("/api/qv/v1/user_info", CannedAnswer{401, R"({"code":401,"msg":"token expired"})"});
    AuthService::shared().checkRestoredSignIn();
    ASSERT_TRUE(test::waitUntil([&] { return !row->showsUser(); }, 15s));
    EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Not signed in"));
    EXPECT_FALSE(test::storedUser());
}

// What the row names a user by when the service left some of the texts empty.
TEST(AccountRowText, NameFallsBackToTheNicknameThenThePhone) {
    struct Case {
        UserSettingsInfo info;
        const char* title;
        const char* detail;
    };
    const Case cases[] = {
        {{{}, "Ada", "138", "ada_wx", "42", "1"}, "Ada", "138 · ada_wx"},
        {{{}, {}, "138", "ada_wx", "42", "1"}, "ada_wx", "138"},
        {{{}, {}, "138", {}, "42", "1"}, "138", ""},
        {{{}, "Ada", {}, {}, "42", "1"}, "Ada", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccountRow::titleText(c.info), QString::fromUtf8(c.title));
        EXPECT_EQ(AccountRow::detailText(c.info), QString::fromUtf8(c.detail)) << c.title;
    }
}

// Pictures of the row signed out and signed in, in English and Simplified Chinese.
TEST_F(AccountRowTest, RowScreenshots) {
    struct Language {
        AppLanguage language;
        const char* suffix;
        const char* notSignedIn;
        const char* signIn;
        const char* signOut;
    };
    const Language languages[] = {{AppLanguage::English, "en", "Not signed in", "Sign In…", "Sign Out"},
                                  {AppLanguage::Chinese, "zh-Hans", "未登录", "登录…", "退出登录"}};
    for (const Language& l : languages) {
        SCOPED_TRACE(l.suffix);
        LanguageManager::shared().setSelectedLanguage(l.language);
        AccountRow* row = openSettingsRow();
        ASSERT_TRUE(row);
        ASSERT_TRUE(test::waitUntil([&] { return row->nameLabel()->text() == QString::fromUtf8(l.notSignedIn); }));
        EXPECT_EQ(row->button()->text(), QString::fromUtf8(l.signIn));
        QWidget* window = row->window();
        EXPECT_FALSE(test::saveScreenshot(*window, QStringLiteral("settings_account_signed_out_%1").arg(l.suffix)).isEmpty());

        StoredUserInfo record;
        record.uid = 42;
        record.uuid = 1001;
        record.nickname = QStringLiteral("Ada Lovelace");
        record.mobile = QStringLiteral("13800000000");
        record.weixinNickname = QStringLiteral("ada_wx");
        record.token = QStringLiteral("tok-picture");
        UserManager::shared().login(UserInfo::fromStored(record));
        ASSERT_TRUE(test::waitUntil([&] { return row->showsUser(); }));
        EXPECT_EQ(row->nameLabel()->text(), QStringLiteral("Ada Lovelace"));
        EXPECT_EQ(row->button()->text(), QString::fromUtf8(l.signOut));
        EXPECT_FALSE(test::saveScreenshot(*window, QStringLiteral("settings_account_signed_in_%1").arg(l.suffix)).isEmpty());
        bool erased = false;
        UserManager::shared().logout([&] { erased = true; });
        ASSERT_TRUE(test::waitUntil([&] { return erased && !row->showsUser(); }, 30s));
    }
}

} // namespace
} // namespace qv

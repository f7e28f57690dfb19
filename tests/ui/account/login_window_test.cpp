#include "account/account_test_server.h"
#include "account/account_api.h"
#include "account/login_view_model.h"
#include "project/app_language.h"
#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "shell/window_manager.h"
#include "support/accessibility_walk.h"
#include "support/readable_texts.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/common/named_colors.h"
#include "ui/account/account_window_steps.h"
#include "ui/account/login_parts.h"
#include "ui/account/login_window.h"
#include "ui/account/phone_login_view.h"
#include "ui/account/qr_login_view.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <thread>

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

// Keyboard and screen-reader users reach and hear every control of both sign-ins, the fields
// named apart from their prompts, in the interface's language.
TEST(LoginWindow, BothSignInsNameEveryControlAndReachItByTab) {
    test::AccountTestServer server;
    server.answer(qrPath, CannedAnswer{200, goodCode});
    LoginWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::waitUntil([&] { return window.qrView()->codeArea() == CodeArea::Code; }));
    test::expectKeyboardAndNames(window, QStringLiteral("the QR-code sign-in"));

    window.showPhoneSignIn();
    ASSERT_TRUE(window.phoneView());
    test::expectKeyboardAndNames(window, QStringLiteral("the phone sign-in"));
    // In the terms sentence Tab stops at each link once, named by its text, and never at the
    // plain words; a focused link shows it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (TermsLine* terms : window.findChildren<TermsLine*>()) {
        if (!terms->isVisible()) continue;
        QList<QWidget*> stops;
        for (QWidget* next = window.nextInFocusChain(); next && next != &window; next = next->nextInFocusChain())
            if (terms->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus)) stops << next;
        EXPECT_EQ(stops, (QList<QWidget*>{terms->termsLink(), terms->privacyLink()}));
        for (const char* language : {"en", "zh-Hans"}) {
            const test::InterfaceLanguage shown(language);
            const auto nameOf = [](QWidget* link) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
                EXPECT_EQ(accessible->role(), QAccessible::Button);
                return accessible->text(QAccessible::Name);
            };
            EXPECT_EQ(nameOf(terms->termsLink()), localizedText("服务条款")) << language;
            EXPECT_TRUE(nameOf(terms->privacyLink()) == localizedText("隐私协议") ||
                        nameOf(terms->privacyLink()) == localizedText("隐私政策"))
                << language << ": " << nameOf(terms->privacyLink()).toStdString();
            // One row where it fits (Chinese); in the narrow window the longer English sentence
            // stands above its links.
            terms->layout()->activate();
            const QRect sentence = terms->sentence()->geometry();
            const QRect link = terms->termsLink()->geometry();
            if (std::string(language) == "zh-Hans") {
                EXPECT_LE(std::abs(sentence.center().y() - link.center().y()), 2);
                EXPECT_LT(sentence.right(), link.left());
            } else {
                EXPECT_LT(sentence.bottom(), link.top()) << language;
            }
        }
        for (QPushButton* link : {terms->termsLink(), terms->privacyLink()}) {
            link->clearFocus();
            const QImage unfocused = link->grab().toImage();
            link->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(test::waitUntil([&] { return link->hasFocus(); }));
            EXPECT_NE(link->grab().toImage(), unfocused) << "a link looks the same with the focus";
        }
    }
    for (const char* language : {"en", "zh-Hans"}) {
        const test::InterfaceLanguage shown(language);
        EXPECT_EQ(window.phoneView()->phoneField()->accessibleName(), localizedText("phone_number_field"));
        EXPECT_EQ(window.phoneView()->codeField()->accessibleName(), localizedText("sms_code_field"));
    }
}

// Escape closes the sign-in window from either view, as Ctrl+W does.
// Going from one sign-in to the other by keyboard leaves the focus in the view shown: on the phone
// field, and back on the button that leads to the phone sign-in again.
TEST(LoginWindow, SwitchingSignInsKeepsTheKeyboardInTheViewShown) {
    test::AccountTestServer server;
    server.answer(qrPath, CannedAnswer{200, goodCode});
    LoginWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (int round = 0; round < 2; ++round) {
        window.qrView()->phoneButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window.qrView()->phoneButton(), Qt::Key_Space);
        ASSERT_TRUE(window.phoneView());
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == window.phoneView()->phoneField(); }));
        QPushButton* back = window.phoneView()->backButton();
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Space);
        EXPECT_TRUE(test::waitUntil([&] { return !window.phoneView(); }));
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == window.qrView()->phoneButton(); }))
            << round;
    }
}

TEST(LoginWindow, EscapeClosesIt) {
    test::AccountTestServer server;
    server.answer(qrPath, CannedAnswer{200, goodCode});
    for (const bool phone : {false, true}) {
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
            SCOPED_TRACE(std::string(phone ? "phone" : "QR code") + " view, " + keys.toString().toStdString());
            LoginWindow window;
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            if (phone) window.showPhoneSignIn();
            QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &window, keys);
            EXPECT_TRUE(test::waitUntil([&] { return !window.isVisible(); }));
        }
    }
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

// A loopback port where nothing listens: every connection is refused at once.
QString closedPortOrigin() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// A failure as the user reads it in a language, from the shipped table.
QString problemText(const QString& table, const char* key, int code = 0) {
    QString text = LocalizationTables::table(table).value(QString::fromLatin1(key));
    return code ? text.arg(code) : text;
}

// Whether the view shows the text in one of its labels.
bool shows(const QWidget& view, const QString& text) {
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    return std::any_of(labels.cbegin(), labels.cend(),
                       [&](const QLabel* label) { return label->isVisible() && label->text() == text; });
}

bool hasLatinWords(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

struct Language {
    AppLanguage language;
    const char* table;
};
const Language languages[] = {
    {AppLanguage::English, "en"}, {AppLanguage::Chinese, "zh-Hans"}, {AppLanguage::TraditionalChinese, "zh-Hant"}};

// Every request for a code that fails says why under the code area, in the chosen language:
// nothing listening, an error status, an answer that is not the service's, no answer in time.
// "Refresh QR Code" asks again and says it again.
TEST(LoginWindow, AFailedQRCodeRequestSaysWhy) {
    test::AccountTestServer server;
    struct Case {
        std::function<void()> arrange;
        const char* key;
        int code;
    };
    const Case cases[] = {
        {[&] { AccountSettingsKeys::productionHost.write(closedPortOrigin()); }, "account_problem_unreachable", 0},
        {[&] { server.answer(qrPath, CannedAnswer{500, R"({"code":500,"msg":"internal"})"}); }, "account_problem_refused", 500},
        {[&] { server.answer(qrPath, CannedAnswer{200, "<html>gateway</html>"}); }, "account_problem_malformed", 0},
        {[&] { server.answer(qrPath, CannedAnswer{200, R"({"code":200,"data":{}})"}); }, "account_problem_malformed", 0},
        {[&] {
             server.answer(qrPath, [](const test::SeenRequest&) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                 return CannedAnswer{200, goodCode};
             });
             AccountApi::shared().setTimeoutLimit(std::chrono::milliseconds(300));
         },
         "account_problem_timed_out", 0},
    };
    for (const Language& language : languages) {
        LanguageManager::shared().setSelectedLanguage(language.language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language.table) + " " + c.key);
            AccountSettingsKeys::productionHost.write(server.origin());
            AccountApi::shared().setTimeoutLimit(std::nullopt);
            c.arrange();
            LoginWindow window;
            window.show();
            const QString expected = problemText(QString::fromLatin1(language.table), c.key, c.code);
            ASSERT_TRUE(test::waitUntil([&] { return shows(window, expected); })) << expected.toStdString();
            EXPECT_EQ(window.qrView()->codeArea(), CodeArea::Placeholder);
            if (&c == &cases[0]) {
                EXPECT_FALSE(test::saveScreenshot(window, QStringLiteral("login_qr_unreachable_%1").arg(language.table)).isEmpty());
            }
            if (language.language != AppLanguage::English) {
                EXPECT_FALSE(hasLatinWords(expected)) << expected.toStdString();
            }

            // Asking again starts afresh and, failing again, says so again.
            QTest::mouseClick(window.qrView()->refreshButton(), Qt::LeftButton);
            EXPECT_FALSE(shows(window, expected));
            EXPECT_EQ(window.qrView()->codeArea(), CodeArea::Spinner);
            ASSERT_TRUE(test::waitUntil([&] { return shows(window, expected); }));
        }
    }
    AccountApi::shared().setTimeoutLimit(std::nullopt);
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
}

// A code is shown but its sign-in cannot be followed: that is said until a query is answered.
TEST(LoginWindow, AFailedStatusQuerySaysWhyUntilOneIsAnswered) {
    test::AccountTestServer server;
    server.answer(qrPath, CannedAnswer{200, goodCode});
    server.answer(test::statusPath, CannedAnswer{502, "Bad Gateway"});
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    LoginViewModel model(false, std::chrono::milliseconds(50));
    QrLoginView view(model);
    view.show();
    model.fetchQRCode();
    const QString refused = problemText(QStringLiteral("en"), "account_problem_refused", 502);
    ASSERT_TRUE(test::waitUntil([&] { return shows(view, refused); }));
    EXPECT_EQ(view.codeArea(), CodeArea::Code);
    server.answer(test::statusPath, CannedAnswer{200, R"({"code":201})"}); // not signed in yet
    EXPECT_TRUE(test::waitUntil([&] { return !shows(view, refused); }));
}

// The phone sign-in's buttons always answer: a number or code it cannot send says what is
// wanted, a failed request says why, in the chosen language.
TEST(LoginWindow, ThePhoneSignInSaysWhyNothingHappened) {
    test::AccountTestServer server;
    struct Case {
        const char* phone;
        const char* code;
        std::function<void()> arrange;
        bool signIn; // else Send Code
        const char* key;
        int status;
    };
    const Case cases[] = {
        {"12345", "", [] {}, false, "account_problem_phone_invalid", 0},
        {"12345", "123456", [] {}, true, "account_problem_phone_invalid", 0},
        {"23800000000", "", [] {}, false, "account_problem_phone_invalid", 0},
        {"13800000000", "", [] {}, true, "account_problem_code_missing", 0},
        {"13800000000", "", [&] { AccountSettingsKeys::productionHost.write(closedPortOrigin()); }, false,
         "account_problem_unreachable", 0},
        {"13800000000", "123456", [&] { AccountSettingsKeys::productionHost.write(closedPortOrigin()); }, true,
         "account_problem_unreachable", 0},
        {"13800000000", "", [&] { server.answer(smsCodePath, CannedAnswer{200, R"({"code":429,"msg":"slow down"})"}); },
         false, "account_problem_refused", 429},
        {"13800000000", "", [&] { server.answer(smsCodePath, CannedAnswer{503, "unavailable"}); }, false,
         "account_problem_refused", 503},
        {"13800000000", "123456", [&] { server.answer(test::smsLoginPath, CannedAnswer{200, R"({"code":400,"msg":"bad code"})"}); },
         true, "account_problem_refused", 400},
        {"13800000000", "123456", [&] { server.answer(test::smsLoginPath, CannedAnswer{200, R"({"code":200})"}); }, true,
         "account_problem_malformed", 0},
        {"13800000000", "123456", [&] { server.answer(test::smsLoginPath, CannedAnswer{200, "not json"}); }, true,
         "account_problem_malformed", 0},
    };
    for (const Language& language : languages) {
        LanguageManager::shared().setSelectedLanguage(language.language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language.table) + " " + c.phone + " " + c.key);
            AccountSettingsKeys::productionHost.write(server.origin());
            c.arrange();
            PhoneLoginView view;
            view.show();
            view.phoneField()->insert(QString::fromLatin1(c.phone));
            view.codeField()->insert(QString::fromLatin1(c.code));
            QTest::mouseClick(c.signIn ? view.signInButton() : view.sendCodeButton(), Qt::LeftButton);
            const QString expected = problemText(QString::fromLatin1(language.table), c.key, c.status);
            ASSERT_TRUE(test::waitUntil([&] { return shows(view, expected); })) << expected.toStdString();
            if (&c == &cases[0]) {
                EXPECT_FALSE(test::saveScreenshot(view, QStringLiteral("login_phone_invalid_%1").arg(language.table)).isEmpty());
            }
            EXPECT_FALSE(view.codeControlBusy());
            EXPECT_TRUE(view.sendCodeButton()->isVisible()) << "the code may be asked for again";
            if (language.language != AppLanguage::English) {
                EXPECT_FALSE(hasLatinWords(expected)) << expected.toStdString();
            }
        }
    }
    // Correcting the number takes its complaint away.
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    PhoneLoginView view;
    view.show();
    view.phoneField()->insert(QStringLiteral("12345"));
    QTest::mouseClick(view.sendCodeButton(), Qt::LeftButton);
    const QString invalid = problemText(QStringLiteral("en"), "account_problem_phone_invalid");
    ASSERT_TRUE(shows(view, invalid));
    view.phoneField()->insert(QStringLiteral("6"));
    EXPECT_FALSE(shows(view, invalid));
}

TEST(LoginWindow, TermsLinksOpenTheSitesPages) {
    EXPECT_EQ(TermsLine::termsUrl().path(), QStringLiteral("/policies/protocal.html"));
    EXPECT_EQ(TermsLine::privacyUrl().path(), QStringLiteral("/policies/privacy.html"));
    EXPECT_EQ(TermsLine::privacyUrl().scheme(), QStringLiteral("https"));
}

// A terms link goes to the browser; where nothing could open it, the user is told so and can copy
// its address, as with the launcher's web button.
TEST(LoginWindow, ATermsLinkNothingCouldOpenIsToldWithItsAddress) {
    for (const QUrl& page : {TermsLine::termsUrl(), TermsLine::privacyUrl()}) {
        for (const bool browser : {true, false}) {
            SCOPED_TRACE(page.toString().toStdString() + (browser ? " with a browser" : " without one"));
            test::FakePrograms programs;
            if (browser)
                programs.add(QStringLiteral("xdg-open"), 0);
            TermsLine line("隐私政策");
            line.show();
            emit line.linkActivated(page.toString(QUrl::FullyEncoded));
            const auto alert = [&] { return line.findChild<QMessageBox*>(QStringLiteral("notOpenedAlert")); };
            ASSERT_TRUE(test::waitUntil([&] { return browser ? !programs.calls().isEmpty() : alert() != nullptr; }));
            if (browser) {
                EXPECT_EQ(programs.calls(), QStringList{QStringLiteral("xdg-open ") + page.toString(QUrl::FullyEncoded)});
                EXPECT_FALSE(alert()) << "a note though the browser opened the page";
                continue;
            }
            ASSERT_TRUE(test::waitUntil([&] { return alert() != nullptr; }));
            EXPECT_EQ(alert()->text(), localizedText("address_not_opened_title"));
            EXPECT_TRUE(alert()->informativeText().remove(QChar(0x200B)).endsWith(page.toString()))
                << alert()->informativeText().toStdString();
        }
    }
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

bool isNamedGreen(const QColor& colour) {
    return colour.rgb() == NamedColor::green().rgb();
}

// A green of its own, as the sign-in window once had, rather than the application's.
bool isOtherGreen(const QColor& colour) {
    const QColor own(0x07, 0xC1, 0x60);
    return std::abs(colour.red() - own.red()) + std::abs(colour.green() - own.green()) + std::abs(colour.blue() - own.blue()) < 24;
}

// Both sign-in views in the three languages, as a user reads them: each text fits its place,
// overlaps no other and is in the language chosen; the QR view shows a code to scan.
TEST(LoginScreenshots, BothViewsInEveryLanguage) {
    test::AccountTestServer server;
    server.answer(qrPath, CannedAnswer{200, goodCode});
    const std::pair<AppLanguage, const char*> languages[] = {
        {AppLanguage::English, "en"}, {AppLanguage::Chinese, "zh-Hans"}, {AppLanguage::TraditionalChinese, "zh-Hant"}};
    for (const auto& [language, table] : languages) {
        SCOPED_TRACE(table);
        LanguageManager::shared().setSelectedLanguage(language);
        LoginWindow window;
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return window.qrView()->codeArea() == CodeArea::Code; }));
        const QImage qr = test::grabbed(window);
        test::saveScreenshot(qr, QStringLiteral("login_qr_%1").arg(QString::fromLatin1(table)));
        QStringList unreadable = test::unreadableTexts(window, QString::fromLatin1(table));
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        // The refresh button reads in the primary text colour, not as a blue link.
        QPushButton* refresh = window.qrView()->refreshButton();
        const QRect refreshRect(refresh->mapTo(&window, QPoint()), refresh->size());
        EXPECT_EQ(test::countPixels(qr, refreshRect, [](const QColor& c) { return c.blue() - c.red() > 60; }), 0);
        EXPECT_GT(test::countPixels(qr, refreshRect, [](const QColor& c) { return qGray(c.rgb()) < 90; }), 10);
        // The code: black modules on white, each of its three finder corners a dark square.
        QLabel* code = nullptr;
        for (QLabel* label : window.qrView()->findChildren<QLabel*>())
            if (label->isVisible() && !label->pixmap().isNull())
                code = label;
        ASSERT_TRUE(code);
        const auto dark = [](const QColor& c) { return qGray(c.rgb()) < 80; };
        const auto light = [](const QColor& c) { return qGray(c.rgb()) > 200; };
        // The code's modules, without the white margin around them.
        QRect side;
        const QRect label(code->mapTo(&window, QPoint()), code->size());
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                if (dark(qr.pixelColor(x, y)))
                    side |= QRect(x, y, 1, 1);
        ASSERT_GT(side.width(), QrLoginView::codeSide / 2);
        EXPECT_NEAR(side.width(), side.height(), 2) << "a square code";
        const double area = double(side.width()) * side.height();
        EXPECT_GT(test::countPixels(qr, side, dark), 0.3 * area);
        EXPECT_GT(test::countPixels(qr, side, light), 0.3 * area);
        const int corner = side.width() / 8;
        const QRect finders[] = {{side.topLeft(), QSize(corner, corner)},
                                 {side.topRight() - QPoint(corner - 1, 0), QSize(corner, corner)},
                                 {side.bottomLeft() - QPoint(0, corner - 1), QSize(corner, corner)}};
        for (const QRect& finder : finders)
            EXPECT_GT(test::countPixels(qr, finder, dark), 0.5 * corner * corner) << "no finder pattern at "
                                                                                  << finder.x() << "," << finder.y();

        // The green of the symbols is the application's one named green.
        const QRect phoneRect(window.qrView()->phoneButton()->mapTo(&window, QPoint()), window.qrView()->phoneButton()->size());
        EXPECT_GT(test::countPixels(qr, phoneRect, isNamedGreen), 10) << "the phone symbol";
        EXPECT_EQ(test::countPixels(qr, qr.rect(), isOtherGreen), 0);

        window.showPhoneSignIn();
        ASSERT_TRUE(window.phoneView());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.phoneView()));
        const QImage phone = test::grabbed(window);
        test::saveScreenshot(phone, QStringLiteral("login_phone_%1").arg(QString::fromLatin1(table)));
        // The sign-in button, the code request and the way back are in the named green too.
        QPushButton* signIn = window.phoneView()->signInButton();
        const QRect signInRect(signIn->mapTo(&window, QPoint()), signIn->size());
        EXPECT_GT(test::countPixels(phone, signInRect, isNamedGreen), signInRect.width() * signInRect.height() / 2);
        const QRect backRect(window.phoneView()->backButton()->mapTo(&window, QPoint()), window.phoneView()->backButton()->size());
        EXPECT_GT(test::countPixels(phone, backRect, isNamedGreen), 10) << "the way back's symbol";
        EXPECT_EQ(test::countPixels(phone, phone.rect(), isOtherGreen), 0);
        unreadable = test::unreadableTexts(window, QString::fromLatin1(table));
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        // What a user reads first: the title, both fields' hints and the two ways on.
        QStringList shown;
        for (const test::ShownText& text : test::shownTexts(window))
            shown << text.text;
        for (const char* key : {"登录/注册", "请输入手机号", "输入短信验证码", "登录", "微信登录"})
            EXPECT_TRUE(shown.contains(test::tableTexts(QString::fromLatin1(table), {QString::fromUtf8(key)}).first()))
                << key << " in " << shown.join(QStringLiteral(" | ")).toStdString();
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
}

} // namespace
} // namespace qv

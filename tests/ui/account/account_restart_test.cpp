// The account across real restarts of the application: each run is the built executable on the
// test's display, pointed at the local account server through the shared settings. The test
// reads its windows as a screen reader does, through the accessibility tree on the test's own
// session bus (Qt publishes its widgets there), and clicks them through XTest where that tree
// says they are.

// libatspi's GLib headers come before Qt's, whose `signals` macro they would otherwise meet.
#include <atspi/atspi.h>

#include "account/account_test_server.h"
#include "account/user_manager.h"
#include "project/app_language.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xtest_input.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros its names would meet.
#include <X11/Xlib.h>

#include <atomic>
#include <memory>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::CannedAnswer;

// One object of another process's accessibility tree.
using Node = std::shared_ptr<AtspiAccessible>;

Node adopt(AtspiAccessible* object) {
    return object ? Node(object, g_object_unref) : Node();
}

// libatspi reports failures (an object gone meanwhile) through errors; they read as nothing.
struct ErrorSink {
    ~ErrorSink() {
        if (error) g_error_free(error);
    }
    GError** operator&() { return &error; }
    GError* error = nullptr;
};

QString nameOf(const Node& node) {
    ErrorSink failed;
    gchar* name = atspi_accessible_get_name(node.get(), &failed);
    const QString result = QString::fromUtf8(name);
    g_free(name);
    return result;
}

AtspiRole roleOf(const Node& node) {
    ErrorSink failed;
    return atspi_accessible_get_role(node.get(), &failed);
}

bool isShowing(const Node& node) {
    AtspiStateSet* states = atspi_accessible_get_state_set(node.get());
    if (!states) return false;
    const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    g_object_unref(states);
    return showing;
}

QList<Node> childrenOf(const Node& node) {
    ErrorSink failed;
    const int count = atspi_accessible_get_child_count(node.get(), &failed);
    QList<Node> children;
    for (int i = 0; i < count; ++i) {
        ErrorSink missing;
        if (Node child = adopt(atspi_accessible_get_child_at_index(node.get(), i, &missing))) children << child;
    }
    return children;
}

// Where the object stands on the screen.
QRect extentsOf(const Node& node) {
    AtspiComponent* component = atspi_accessible_get_component_iface(node.get());
    if (!component) return {};
    ErrorSink failed;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &failed);
    g_object_unref(component);
    if (!rect) return {};
    const QRect result(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

// The first shown object below `root` with the role and the name, looking only into what is shown.
Node findShown(const Node& root, AtspiRole role, const QString& name) {
    for (const Node& child : childrenOf(root)) {
        if (!isShowing(child)) continue;
        if (roleOf(child) == role && nameOf(child) == name) return child;
        if (Node found = findShown(child, role, name)) return found;
    }
    return {};
}

// The application's own windows, the first thing below its root, by title.
Node shownWindow(const Node& application, const QString& title) {
    for (const Node& window : childrenOf(application))
        if (isShowing(window) && nameOf(window) == title) return window;
    return {};
}

// Asks the window manager's way: the client gets WM_DELETE_WINDOW, as from a close button.
void closeLikeTheCloseButton(test::XTestInput& input, const QString& title) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
    search.waitForFinished(5000);
    const QStringList windows = QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(windows.size(), 1) << title.toStdString();
    input.closeWindow(windows.first().toULong());
}

// The signed-in row draws the user's initial in this colour; nothing else on the page has it.
bool showsTheAvatar(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (QColor(picture.pixel(x, y)) == QColor(0x63, 0x66, 0xF1)) return true;
    return false;
}

// What the user reads in the application's windows, in one in-app language.
struct Texts {
    AppLanguage language;
    const char* suffix;
    const char* settings; // the settings window's title and the launcher's button
    const char* settingsItem;
    const char* quit;
    const char* login; // the login window's title
    const char* notSignedIn;
    const char* signIn;
    const char* signOut;

    QString operator()(const char* text) const { return QString::fromUtf8(text); }
};

const Texts english{AppLanguage::English, "en", "Settings", "Settings...", "Quit Quorvex",
                    "Sign In", "Not signed in", "Sign In…", "Sign Out"};
const Texts simplifiedChinese{AppLanguage::Chinese, "zh-Hans", "设置", "设置...", "退出 Quorvex",
                              "登录", "未登录", "登录…", "退出登录"};

class AccountRestartTest : public ::testing::TestWithParam<Texts> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs an X display, a session bus of its own and xdotool";
        ASSERT_TRUE(input.isOpen());
        ASSERT_NE(atspi_init(), 2) << "no accessibility bus";
        desktop = adopt(atspi_get_desktop(0));
        ASSERT_TRUE(desktop);
        // Read afresh every time: nothing here listens for the events that keep a cache true.
        atspi_accessible_set_cache_mask(desktop.get(), ATSPI_CACHE_NONE);

        server.answer(test::qrPath, CannedAnswer{200, R"({"code":200,"data":{"token":"t1","url":"x","weixin_data":)"
                                                      R"({"ticket":"k","expire_seconds":300,"url":"https://qr.example/t1"}}})"});
        // Not signed in until the user has scanned the code and confirmed on the phone.
        server.answer(test::statusPath, [this](const test::SeenRequest&) {
            return confirmed ? CannedAnswer{200, test::signedInAnswer("Ada", "tok-qr")} : CannedAnswer{200, R"({"code":201})"};
        });
        server.answer(test::userInfoPath, CannedAnswer{200, test::signedInAnswer("Ada", "tok-qr")});
        // Each case starts signed out, whatever an earlier one left.
        bool erased = false;
        UserStore::write(std::nullopt, [&] { erased = true; });
        ASSERT_TRUE(test::waitUntil([&] { return erased; }, 30s));
        LanguageManager::shared().setSelectedLanguage(texts.language);
        QSettings().sync(); // the server's host and the language, for the application to read
    }
    void TearDown() override {
        if (application.state() != QProcess::NotRunning) {
            application.kill();
            application.waitForFinished(5000);
        }
    }

    // Starts the executable and waits for the launcher.
    bool start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        application.start(QStringLiteral(QV_APP_PATH), {});
        if (!application.waitForStarted()) return false;
        root.reset();
        return test::waitUntil([&] { return bool(root = applicationRoot()) && shownWindow(root, launcherTitle); },
                               test::applicationStartTimeout);
    }
    Node applicationRoot() const {
        for (const Node& candidate : childrenOf(desktop)) {
            ErrorSink failed;
            if (qint64(atspi_accessible_get_process_id(candidate.get(), &failed)) == application.processId())
                return candidate;
        }
        return {};
    }
    // The run ended by itself, cleanly.
    ::testing::AssertionResult finished() {
        // It may have ended already, while the test's own events were handled.
        if (application.state() != QProcess::NotRunning &&
            !application.waitForFinished(test::milliseconds(test::applicationStartTimeout)))
            return ::testing::AssertionFailure() << "still running";
        if (application.exitStatus() != QProcess::NormalExit || application.exitCode() != 0)
            return ::testing::AssertionFailure() << "crashed or failed: " << application.exitCode();
        return ::testing::AssertionSuccess();
    }

    Node waitForShown(const QString& window, AtspiRole role, const QString& name) {
        Node found;
        test::waitUntil([&] {
            const Node shown = shownWindow(root, window);
            return shown && bool(found = findShown(shown, role, name));
        }, 15s);
        return found;
    }
    // Clicks the middle of a shown object of one of the application's windows.
    bool click(const QString& window, AtspiRole role, const QString& name) {
        const Node target = waitForShown(window, role, name);
        const QRect place = target ? extentsOf(target) : QRect();
        if (place.isEmpty()) return false;
        input.click(place.center());
        return true;
    }
    // The launcher's menu bar: the application menu, then one of its items.
    bool chooseFromTheApplicationMenu(const QString& item) {
        return click(launcherTitle, ATSPI_ROLE_MENU_ITEM, launcherTitle) &&
               click(launcherTitle, ATSPI_ROLE_MENU_ITEM, item);
    }
    // The account row on the settings window's general page shows this name and offers this button.
    bool rowShows(const QString& name, const QString& button) {
        return test::waitUntil([&] {
            const Node settings = shownWindow(root, settingsTitle);
            return settings && findShown(settings, ATSPI_ROLE_LABEL, name) && findShown(settings, ATSPI_ROLE_PUSH_BUTTON, button);
        }, 15s);
    }
    // The settings window as it stands on the display.
    QImage settingsPicture(const QString& name) {
        const QRect place = extentsOf(shownWindow(root, settingsTitle));
        const QImage picture =
            QGuiApplication::primaryScreen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
        EXPECT_FALSE(test::saveScreenshot(picture, name).isEmpty());
        return picture;
    }

    const Texts texts = GetParam();
    const QString launcherTitle = QStringLiteral("Quorvex");
    const QString settingsTitle = texts(texts.settings);
    const QString loginTitle = texts(texts.login);
    test::XTestInput input;
    Node desktop;
    Node root;
    test::AccountTestServer server;
    std::atomic<bool> confirmed = false;
    QProcess application;
};

// Signed in by QR code in one run, the next run of the executable shows the user on its settings
// page and checks the token with the service; signed out there, a third run stays signed out.
TEST_P(AccountRestartTest, ASignInByQrCodeOutlivesARestartUntilSignOut) {
    // First run: from the row on the settings page to the login window and back.
    ASSERT_TRUE(start());
    ASSERT_TRUE(chooseFromTheApplicationMenu(texts(texts.settingsItem)));
    ASSERT_TRUE(rowShows(texts(texts.notSignedIn), texts(texts.signIn)));
    ASSERT_TRUE(click(settingsTitle, ATSPI_ROLE_PUSH_BUTTON, texts(texts.signIn)));
    ASSERT_TRUE(test::waitUntil([&] { return bool(shownWindow(root, loginTitle)); }, 15s));
    // The code is on the screen once its request is answered; the user scans it and confirms.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests(test::statusPath).isEmpty(); }, 15s));
    EXPECT_EQ(server.requests(test::qrPath).size(), 1);
    confirmed = true;
    ASSERT_TRUE(rowShows(QStringLiteral("Ada"), texts(texts.signOut)));
    EXPECT_TRUE(test::waitUntil([&] { return !shownWindow(root, loginTitle); }, 15s));
    EXPECT_TRUE(server.requests(test::userInfoPath).isEmpty()) << "nothing restored to check at the first start";
    // The settings window is closed (it would otherwise stand over the launcher), then the
    // application is quit from the launcher's menu.
    ASSERT_NO_FATAL_FAILURE(closeLikeTheCloseButton(input, settingsTitle));
    ASSERT_TRUE(test::waitUntil([&] { return !shownWindow(root, settingsTitle); }, 15s));
    ASSERT_TRUE(chooseFromTheApplicationMenu(texts(texts.quit)));
    ASSERT_TRUE(finished());

    // Second run: the user is back on the settings page, opened from the launcher's header.
    ASSERT_TRUE(start());
    ASSERT_TRUE(click(launcherTitle, ATSPI_ROLE_PUSH_BUTTON, settingsTitle));
    ASSERT_TRUE(rowShows(QStringLiteral("Ada"), texts(texts.signOut)));
    EXPECT_TRUE(waitForShown(settingsTitle, ATSPI_ROLE_LABEL, QStringLiteral("13800000000 · ada_wx")));
    EXPECT_TRUE(showsTheAvatar(settingsPicture(QStringLiteral("restarted_settings_account_signed_in_%1").arg(texts(texts.suffix)))));
    ASSERT_TRUE(test::waitUntil([&] { return server.requests(test::userInfoPath).size() == 1; }, 15s));
    const test::SeenRequest check = server.requests(test::userInfoPath).first();
    EXPECT_EQ(check.headers.count("Authorization") ? check.headers.at("Authorization") : std::string(), "Bearer tok-qr");

    // Signing out closes the settings window and the launcher and offers the login window.
    ASSERT_TRUE(click(settingsTitle, ATSPI_ROLE_PUSH_BUTTON, texts(texts.signOut)));
    ASSERT_TRUE(test::waitUntil([&] { return bool(shownWindow(root, loginTitle)); }, 15s));
    EXPECT_FALSE(shownWindow(root, settingsTitle));
    EXPECT_FALSE(shownWindow(root, launcherTitle));
    EXPECT_TRUE(test::waitUntil([] { return !test::storedUser(); }, 20s));
    // Closing the one window left ends the application: there is no tray here.
    ASSERT_NO_FATAL_FAILURE(closeLikeTheCloseButton(input, loginTitle));
    ASSERT_TRUE(finished());

    // Third run: still signed out, and no token to check.
    ASSERT_TRUE(start());
    ASSERT_TRUE(click(launcherTitle, ATSPI_ROLE_PUSH_BUTTON, settingsTitle));
    ASSERT_TRUE(rowShows(texts(texts.notSignedIn), texts(texts.signIn)));
    EXPECT_FALSE(showsTheAvatar(settingsPicture(QStringLiteral("restarted_settings_account_signed_out_%1").arg(texts(texts.suffix)))));
    EXPECT_EQ(server.requests(test::userInfoPath).size(), 1);
    application.terminate();
    EXPECT_TRUE(finished());
}

INSTANTIATE_TEST_SUITE_P(Languages, AccountRestartTest, ::testing::Values(english, simplifiedChinese),
                         [](const ::testing::TestParamInfo<Texts>& info) {
                             return info.param.language == AppLanguage::English ? "English" : "SimplifiedChinese";
                         });

} // namespace
} // namespace qv

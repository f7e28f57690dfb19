#include "ui/recorder/update_notification_window.h"

#include "shell/update_controller.h"
#include "shell/window_manager.h"

#include "project/localization_tables.h"
#include "support/screenshots.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

using namespace qv;
using namespace std::chrono_literals;

namespace {

// The update feed and its package, served on the loopback interface.
class FeedServer {
public:
    FeedServer() {
        m_server.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            ++m_requests;
            m_letGo.wait(lock, [this] { return !m_holding; });
            const auto it = m_files.find(request.path);
            if (it == m_files.end()) {
                response.status = 404;
                return;
            }
            response.set_content(it->second.first, it->second.second);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~FeedServer() {
        letGo();
        m_server.stop();
        m_thread.join();
    }
    void serve(const std::string& path, const QByteArray& body, const char* type) {
        std::lock_guard lock(m_mutex);
        m_files[path] = {body.toStdString(), type};
    }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    int requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Requests wait for letGo(), as on a slow network.
    void hold() {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    void letGo() {
        {
            std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        m_letGo.notify_all();
    }

private:
    httplib::Server m_server;
    std::mutex m_mutex;
    std::condition_variable m_letGo;
    bool m_holding = false;
    std::map<std::string, std::pair<std::string, std::string>> m_files;
    int m_port = 0;
    int m_requests = 0;
    std::thread m_thread;
};

struct SigningKey {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    SigningKey() {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
    }
    QByteArray sign(const QByteArray& data) const {
        QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()), quint64(data.size()), secretKey);
        return signature;
    }
    QString publicKeyText() const {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toBase64());
    }
};

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsKeys::updatePublicKey.write(key.publicKeyText());
        SettingsKeys::updateFeedUrl.write(server.url(QStringLiteral("/appcast.xml")));
        installRoot = home.filePath(QStringLiteral("quorvex"));
        QDir().mkpath(installRoot + QStringLiteral("/bin"));
        writeFile(installRoot + QStringLiteral("/bin/version"), "1.0.0");
        writeFile(installRoot + QLatin1Char('/') + AppcastUpdater::installMarker, "");
        controller.updater().setCurrentVersion(QVersionNumber(1, 0, 0));
        controller.updater().setInstallRoot(installRoot);
        controller.updater().setDownloadDirectory(home.filePath(QStringLiteral("downloads")));
        controller.updater().setRelaunchHandler([this] { ++relaunches; });
        controller.setRecordingProbe([this] { return recording; });
        controller.userDriver().setWindowMaker([] { return new UpdateNotificationWindow; });
    }

    UpdateNotificationWindow* window() {
        return qobject_cast<UpdateNotificationWindow*>(controller.userDriver().notificationWindow());
    }

    static void writeFile(const QString& path, const QByteArray& data) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // A package holding bin/version = 2.0.0, and a feed offering it with the given signature.
    QByteArray publish(const QString& version, std::optional<QByteArray> signature = std::nullopt) {
        const QString tree = home.filePath(QStringLiteral("package"));
        QDir().mkpath(tree + QStringLiteral("/bin"));
        writeFile(tree + QStringLiteral("/bin/version"), version.toUtf8());
        writeFile(tree + QLatin1Char('/') + AppcastUpdater::installMarker, "");
        const QString archive = home.filePath(QStringLiteral("package.tar.gz"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), tree,
                                                           QStringLiteral("bin"), AppcastUpdater::installMarker}),
                  0);
        QFile file(archive);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray package = file.readAll();
        server.serve("/package.tar.gz", package, "application/gzip");
        const QByteArray feed = QStringLiteral(R"(<?xml version="1.0"?><rss><channel>
            <item><version>0.9.0</version><enclosure url="%1" length="1" signature=""/></item>
            <item><version>%2</version><enclosure url="%1" length="%3" signature="%4"/></item>
            </channel></rss>)")
                                    .arg(server.url(QStringLiteral("/package.tar.gz")), version)
                                    .arg(package.size())
                                    .arg(QString::fromLatin1(signature.value_or(key.sign(package)).toBase64()))
                                    .toUtf8();
        server.serve("/appcast.xml", feed, "application/xml");
        return package;
    }

    QStringList buttonTexts() {
        QStringList texts;
        if (UpdateNotificationWindow* shown = window())
            for (QPushButton* button : shown->buttons())
                texts << button->text();
        return texts;
    }
    QString windowTitle() {
        UpdateNotificationWindow* shown = window();
        return shown && shown->isVisible() ? shown->title() : QString();
    }
    void press(const QString& text) {
        for (QPushButton* button : window()->buttons())
            if (button->text() == text)
                return button->click();
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    QString installedVersion() const {
        QFile file(installRoot + QStringLiteral("/bin/version"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir home;
    SigningKey key;
    FeedServer server;
    QString installRoot;
    bool recording = false;
    int relaunches = 0;
    UpdateController controller;
};

TEST_F(UpdateTest, NoUpdateShowsUpToDateOnlyWhenTheUserAsked) {
    publish(QStringLiteral("1.0.0"));
    std::optional<UpdateCheckOutcome> outcome;
    controller.checkForUpdates([&](const UpdateCheckOutcome& o) { outcome = o; });
    EXPECT_EQ(windowTitle(), QStringLiteral("checking_updates"));
    EXPECT_EQ(buttonTexts(), QStringList{QStringLiteral("cancel")});
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->result, UpdateCheckResult::noUpdateAvailable);
    EXPECT_EQ(windowTitle(), QStringLiteral("already_up_to_date"));
    EXPECT_EQ(buttonTexts(), QStringList{QStringLiteral("ok")});
    press(QStringLiteral("ok"));
    EXPECT_EQ(windowTitle(), QString());

    outcome.reset();
    controller.checkForUpdatesInBackground([&](const UpdateCheckOutcome& o) { outcome = o; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->result, UpdateCheckResult::noUpdateAvailable);
    EXPECT_EQ(controller.userDriver().notificationWindow(), nullptr);
    EXPECT_FALSE(controller.isUpdateAvailable());
}

// The running version is the one the build declares; a feed entry of that version is no update,
// one past it is.
TEST_F(UpdateTest, TheRunningVersionIsTheBuiltOne) {
    ASSERT_EQ(QCoreApplication::applicationVersion(), QStringLiteral(QV_BUILT_VERSION));
    const QVersionNumber built = QVersionNumber::fromString(QStringLiteral(QV_BUILT_VERSION));
    const std::pair<QVersionNumber, UpdateCheckResult> cases[] = {
        {built, UpdateCheckResult::noUpdateAvailable},
        {QVersionNumber(built.majorVersion(), built.minorVersion(), built.microVersion() + 1),
         UpdateCheckResult::updateAvailable},
    };
    for (const auto& [offered, expected] : cases) {
        SCOPED_TRACE(offered.toString().toStdString());
        UpdateController fresh; // compares with the application's version
        fresh.setRecordingProbe([] { return true; }); // an update found is not offered
        server.serve("/appcast.xml",
                     QStringLiteral(R"(<rss><channel><item><version>%1</version>
                         <enclosure url="%2" length="1" signature=""/></item></channel></rss>)")
                         .arg(offered.toString(), server.url(QStringLiteral("/package.tar.gz")))
                         .toUtf8(),
                     "application/xml");
        std::optional<UpdateCheckOutcome> outcome;
        fresh.checkForUpdatesInBackground([&](const UpdateCheckOutcome& o) { outcome = o; });
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
        EXPECT_EQ(outcome->result, expected);
    }
}

// Until a feed and its key are set up nobody is asked and nobody waits: the launcher's check
// is answered at once, the user's shows why.
TEST_F(UpdateTest, NothingIsAskedUntilTheFeedAndItsKeyAreSet) {
    publish(QStringLiteral("2.0.0"));
    const QString feed = SettingsKeys::updateFeedUrl.read();
    const QString publicKey = SettingsKeys::updatePublicKey.read();
    const std::pair<QString, QString> settings[] = {{QString(), QString()}, {feed, QString()}, {QString(), publicKey}};
    for (const auto& [feedUrl, keyText] : settings) {
        SCOPED_TRACE(feedUrl.toStdString() + " " + keyText.toStdString());
        SettingsKeys::updateFeedUrl.write(feedUrl);
        SettingsKeys::updatePublicKey.write(keyText);
        std::optional<UpdateCheckOutcome> outcome;
        controller.checkForUpdatesInBackground([&](const UpdateCheckOutcome& o) { outcome = o; });
        ASSERT_TRUE(outcome.has_value()) << "answered without waiting";
        EXPECT_EQ(outcome->result, UpdateCheckResult::error);
        EXPECT_EQ(controller.userDriver().notificationWindow(), nullptr);

        outcome.reset();
        controller.checkForUpdates([&](const UpdateCheckOutcome& o) { outcome = o; });
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->result, UpdateCheckResult::error);
        // Said plainly, with nothing to retry.
        EXPECT_EQ(windowTitle(), QStringLiteral("update_not_set_up"));
        EXPECT_EQ(window()->message(), QStringLiteral("update_reason_not_set_up"));
        EXPECT_EQ(buttonTexts(), QStringList{QStringLiteral("ok")});
        controller.userDriver().dropWindow();
    }
    EXPECT_FALSE(test::waitUntil([&] { return server.requests() > 0; }, std::chrono::milliseconds(500)));
    SettingsKeys::updateFeedUrl.reset();
    SettingsKeys::updatePublicKey.reset();
    EXPECT_TRUE(SettingsKeys::updateFeedUrl.read().isEmpty()) << "no feed address is built in";
}

// Latin words left in a text once the names and paths that stay as they are have been taken out.
QStringList latinWords(QString text, const QStringList& paths = {}) {
    for (const QString& path : paths)
        text.remove(path);
    text.remove(QStringLiteral("Quorvex"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured();
    return words;
}

// The window without a feed, in each language: its own title and reason, one button.
TEST_F(UpdateTest, WithoutAFeedTheWindowSaysSoInTheChosenLanguage) {
    SettingsKeys::updateFeedUrl.reset();
    for (const QString& name : LocalizationTables::tableNames()) {
        SCOPED_TRACE(name.toStdString());
        LocalizationTables tables;
        tables.setTableName(name);
        QCoreApplication::installTranslator(&tables);
        controller.checkForUpdates();
        const auto& table = LocalizationTables::table(name);
        EXPECT_EQ(windowTitle(), table.value(QStringLiteral("update_not_set_up")));
        const QString message = window()->message();
        EXPECT_EQ(message, table.value(QStringLiteral("update_reason_not_set_up")));
        EXPECT_EQ(buttonTexts(), QStringList{table.value(QStringLiteral("ok"))});
        if (name != LocalizationTables::english) {
            EXPECT_EQ(latinWords(windowTitle() + message), QStringList());
        }
        EXPECT_FALSE(test::saveScreenshot(*window(),
                                          QStringLiteral("recorder-update-not-set-up-") + name)
                         .isEmpty());
        press(table.value(QStringLiteral("ok")));
        EXPECT_EQ(windowTitle(), QString());
        QCoreApplication::removeTranslator(&tables);
    }
    EXPECT_EQ(server.requests(), 0);
}

// Why an update failed is said in the chosen language, not in the updater's or Qt's English.
TEST_F(UpdateTest, FailureReasonsFollowTheLanguage) {
    LocalizationTables chinese;
    chinese.setTableName(QStringLiteral("zh-Hans"));
    QCoreApplication::installTranslator(&chinese);
    const auto zh = [&](const char* key) { return chinese.text(QString::fromLatin1(key)); };
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedFeed = QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(closed.serverPort());
    closed.close();
    struct Case {
        std::function<void()> arrange;
        QString reason;
    };
    const Case cases[] = {
        {[&] { SettingsKeys::updateFeedUrl.write(server.url(QStringLiteral("/missing.xml"))); },
         zh("update_reason_server_error").arg(404)},
        {[&] { SettingsKeys::updateFeedUrl.write(closedFeed); }, zh("update_reason_unreachable")},
        {[&] { server.serve("/appcast.xml", "<rss><channel>", "application/xml"); }, zh("update_reason_feed_unreadable")},
        {[&] { server.serve("/appcast.xml", "<rss><channel></channel></rss>", "application/xml"); },
         zh("update_reason_feed_empty")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        SettingsKeys::updateFeedUrl.write(server.url(QStringLiteral("/appcast.xml")));
        c.arrange();
        controller.checkForUpdates();
        ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == zh("update_error"); }));
        const QString message = window()->message();
        EXPECT_EQ(message, zh("update_error_message").arg(c.reason));
        EXPECT_EQ(latinWords(message), QStringList());
        controller.userDriver().dropWindow();
    }

    // A package that is not ours: said in Chinese too.
    SettingsKeys::updateFeedUrl.write(server.url(QStringLiteral("/appcast.xml")));
    publish(QStringLiteral("2.0.0"), key.sign("something else"));
    controller.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == zh("update_available"); }));
    press(zh("install_now"));
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == zh("update_error"); }));
    EXPECT_EQ(window()->message(),
              zh("update_error_message").arg(zh("update_reason_unsigned")));
    QCoreApplication::removeTranslator(&chinese);
}

// "Retry" asks again: a feed that was missing and is now there is read.
TEST_F(UpdateTest, RetryChecksAgain) {
    SettingsKeys::updateFeedUrl.write(server.url(QStringLiteral("/later.xml")));
    controller.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_error"); }));
    publish(QStringLiteral("1.0.0"));
    SettingsKeys::updateFeedUrl.write(server.url(QStringLiteral("/appcast.xml")));
    press(QStringLiteral("retry"));
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("already_up_to_date"); }));
}

// While the application runs it checks by itself once a day, silently unless something is found,
// and never over a check the user is watching.
TEST_F(UpdateTest, RunningApplicationChecksOnceADay) {
    QTimer& daily = controller.automaticChecks();
    EXPECT_TRUE(daily.isActive());
    EXPECT_FALSE(daily.isSingleShot());
    EXPECT_EQ(daily.intervalAsDuration(), std::chrono::milliseconds(86'400'000));

    publish(QStringLiteral("1.0.0"));
    std::optional<UpdateCheckOutcome> watched;
    controller.checkForUpdates([&](const UpdateCheckOutcome& o) { watched = o; });
    QMetaObject::invokeMethod(&daily, "timeout");
    ASSERT_TRUE(test::waitUntil([&] { return watched.has_value(); }));
    EXPECT_EQ(watched->result, UpdateCheckResult::noUpdateAvailable);
    QTest::qWait(2500); // a background check would have started by now and closed the window
    EXPECT_EQ(windowTitle(), QStringLiteral("already_up_to_date"));
    press(QStringLiteral("ok"));

    publish(QStringLiteral("2.0.0"));
    QMetaObject::invokeMethod(&daily, "timeout");
    ASSERT_TRUE(test::waitUntil([&] { return controller.isUpdateAvailable(); }, std::chrono::seconds(10)));
    EXPECT_EQ(windowTitle(), QStringLiteral("update_available"));
}

// "Check for Updates…" chosen just before the launch-time background check is due: the user's
// check keeps its window and gets its answer, whether the feed answers before the background
// check fires or after, and the background check takes the same answer.
TEST_F(UpdateTest, ABackgroundCheckNeverTakesTheUsersCheckAway) {
    struct Case {
        const char* name;
        const char* offered;
        bool answeredBeforeTheBackgroundCheck;
        UpdateCheckResult result;
        const char* title;
    };
    const Case cases[] = {
        {"answered before", "1.0.0", true, UpdateCheckResult::noUpdateAvailable, "already_up_to_date"},
        {"answered after", "1.0.0", false, UpdateCheckResult::noUpdateAvailable, "already_up_to_date"},
        {"an update, answered after", "2.0.0", false, UpdateCheckResult::updateAvailable, "update_available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        publish(QString::fromLatin1(c.offered));
        server.hold();
        // Held by the handlers, which a check that never answers keeps past this test.
        const auto user = std::make_shared<std::optional<UpdateCheckOutcome>>();
        const auto background = std::make_shared<std::optional<UpdateCheckOutcome>>();
        controller.checkForUpdatesInBackground([background](const UpdateCheckOutcome& o) { *background = o; });
        controller.checkForUpdates([user](const UpdateCheckOutcome& o) { *user = o; });
        EXPECT_EQ(windowTitle(), QStringLiteral("checking_updates"));
        if (!c.answeredBeforeTheBackgroundCheck) {
            // The background check is due two seconds after it was asked for.
            EXPECT_FALSE(test::waitUntil([&] { return user->has_value(); }, 2500ms)) << "the user's check was ended";
            EXPECT_EQ(windowTitle(), QStringLiteral("checking_updates"));
        }
        server.letGo();
        ASSERT_TRUE(test::waitUntil([&] { return user->has_value() && background->has_value(); }, 10s));
        EXPECT_EQ((*user)->result, c.result);
        EXPECT_EQ((*background)->result, c.result);
        EXPECT_EQ(windowTitle(), QString::fromLatin1(c.title));
        if (windowTitle() == QStringLiteral("already_up_to_date"))
            press(QStringLiteral("ok"));
    }
}

TEST_F(UpdateTest, FoundUpdateIsDownloadedVerifiedAndInstalled) {
    publish(QStringLiteral("2.0.0"));
    std::optional<UpdateCheckOutcome> outcome;
    controller.checkForUpdates([&](const UpdateCheckOutcome& o) { outcome = o; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->result, UpdateCheckResult::updateAvailable);
    EXPECT_TRUE(controller.isUpdateAvailable());
    EXPECT_EQ(windowTitle(), QStringLiteral("update_available"));
    EXPECT_EQ(buttonTexts(), (QStringList{QStringLiteral("install_now"), QStringLiteral("install_later")}));

    press(QStringLiteral("install_now"));
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_ready_to_install"); }));
    EXPECT_EQ(buttonTexts(), QStringList{QStringLiteral("restart_now")});
    EXPECT_EQ(installedVersion(), QStringLiteral("1.0.0"));
    EXPECT_TRUE(QFileInfo::exists(controller.updater().verifiedPackagePath()));

    press(QStringLiteral("restart_now"));
    EXPECT_EQ(installedVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(relaunches, 1);
    EXPECT_FALSE(QFileInfo::exists(installRoot + QStringLiteral(".old")));
    EXPECT_FALSE(QFileInfo::exists(installRoot + QStringLiteral(".new")));
}

// "Check for Updates…" chosen again while the update downloads: the download goes on and stays
// in sight, the feed is not asked again, and the check hears that an update is available.
TEST_F(UpdateTest, ACheckDuringTheDownloadLeavesTheDownloadAlone) {
    publish(QStringLiteral("2.0.0"));
    controller.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_available"); }));
    server.hold();
    const int requests = server.requests();
    press(QStringLiteral("install_now"));
    ASSERT_TRUE(test::waitUntil([&] { return server.requests() == requests + 1; })) << "the download did not start";
    EXPECT_EQ(windowTitle(), QStringLiteral("downloading_update"));

    struct Check {
        const char* name;
        bool background;
    };
    for (const Check& check : {Check{"the user's", false}, Check{"a background one", true}}) {
        SCOPED_TRACE(check.name);
        window()->hide(); // out of sight meanwhile: the user's check brings it back
        std::optional<UpdateCheckOutcome> outcome;
        const auto answer = [&](const UpdateCheckOutcome& o) { outcome = o; };
        check.background ? controller.checkForUpdatesInBackground(answer) : controller.checkForUpdates(answer);
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 10s));
        EXPECT_EQ(outcome->result, UpdateCheckResult::updateAvailable);
        EXPECT_EQ(window()->isVisible(), !check.background);
        EXPECT_EQ(window()->title(), QStringLiteral("downloading_update"));
        EXPECT_TRUE(window()->isProgressVisible());
        EXPECT_EQ(server.requests(), requests + 1) << "the feed was asked again";
    }

    server.letGo();
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_ready_to_install"); }, 10s))
        << "the download did not finish: " << windowTitle().toStdString();
    press(QStringLiteral("restart_now"));
    EXPECT_EQ(installedVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(relaunches, 1);
}

TEST_F(UpdateTest, InstallLaterKeepsTheVerifiedPackageAndTheInstalledTree) {
    publish(QStringLiteral("2.0.0"));
    controller.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_available"); }));
    press(QStringLiteral("install_later"));
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_ready_to_install"); }));
    press(QStringLiteral("restart_now"));
    EXPECT_EQ(installedVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(relaunches, 0);
}

TEST_F(UpdateTest, ASystemInstallIsNeverReplaced) {
    QFile::remove(installRoot + QLatin1Char('/') + AppcastUpdater::installMarker);
    publish(QStringLiteral("2.0.0"));
    LocalizationTables english;
    QCoreApplication::installTranslator(&english);
    controller.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == english.text(QStringLiteral("update_available")); }));
    press(english.text(QStringLiteral("install_now")));
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == english.text(QStringLiteral("update_error")); }));
    // The window says where the verified package is.
    const QString package = controller.updater().verifiedPackagePath();
    ASSERT_FALSE(package.isEmpty());
    EXPECT_TRUE(window()->message().contains(package));
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(installedVersion(), QStringLiteral("1.0.0"));
    EXPECT_FALSE(QFileInfo::exists(installRoot + QStringLiteral(".new")));
}

TEST_F(UpdateTest, TamperedPackageIsRefusedAndNothingIsInstalled) {
    QByteArray forged = key.sign("something else");
    publish(QStringLiteral("2.0.0"), forged);
    controller.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_available"); }));
    press(QStringLiteral("install_now"));
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_error"); }));
    EXPECT_EQ(buttonTexts(), (QStringList{QStringLiteral("retry"), QStringLiteral("cancel")}));
    EXPECT_EQ(installedVersion(), QStringLiteral("1.0.0"));
    EXPECT_TRUE(controller.updater().verifiedPackagePath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("downloads"))) &&
                 !QDir(home.filePath(QStringLiteral("downloads"))).isEmpty(QDir::Files));
    EXPECT_FALSE(QFileInfo::exists(installRoot + QStringLiteral(".new")));
}

TEST_F(UpdateTest, UpdateFoundWhileRecordingIsNotOfferedAndCallersAlwaysHearBack) {
    publish(QStringLiteral("2.0.0"));
    recording = true;
    std::optional<UpdateCheckOutcome> first;
    std::optional<UpdateCheckOutcome> second;
    controller.checkForUpdates([&](const UpdateCheckOutcome& o) { first = o; });
    controller.checkForUpdates([&](const UpdateCheckOutcome& o) { second = o; });
    // The second check starts afresh and answers both.
    ASSERT_TRUE(test::waitUntil([&] { return first.has_value() && second.has_value(); }));
    EXPECT_EQ(first->result, UpdateCheckResult::updateAvailable);
    EXPECT_EQ(second->result, UpdateCheckResult::updateAvailable);
    EXPECT_EQ(controller.userDriver().notificationWindow(), nullptr);

    // A check the user cancels answers its caller too.
    recording = false;
    std::optional<UpdateCheckOutcome> cancelled;
    controller.checkForUpdates([&](const UpdateCheckOutcome& o) { cancelled = o; });
    press(QStringLiteral("cancel"));
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ(cancelled->result, UpdateCheckResult::error);
}

// The user chose "install_now", then started a recording (the launcher goes, and its update
// window with it): the download goes on, but nothing of it comes into sight, nor into the
// recording, until the recording has ended; then it says where the update stands. A restart,
// which would end the recording, is never acted on while one runs.
TEST_F(UpdateTest, ADownloadDuringARecordingIsShownOnlyOnceTheRecordingHasEnded) {
    publish(QStringLiteral("2.0.0"));
    controller.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_available"); }));
    // Kept out of recordings whenever it is shown, as our other windows are.
    EXPECT_TRUE(WindowManager::shared().registeredWindowNumbers().contains(quint32(window()->winId())));
    server.hold();
    const int requests = server.requests();
    press(QStringLiteral("install_now"));
    ASSERT_TRUE(test::waitUntil([&] { return server.requests() == requests + 1; })) << "the download did not start";
    controller.closeNotificationWindow(); // the launcher closes for the recording
    recording = true;
    controller.recordingStateChanged();

    server.letGo();
    const QString unpacked = installRoot + QStringLiteral(".new/bin/version");
    ASSERT_TRUE(test::waitUntil(
        [&] { return QFileInfo::exists(unpacked) || controller.userDriver().notificationWindow(); }, 10s));
    // The unpacking ends and the update is ready to install: still nothing is shown.
    EXPECT_FALSE(test::waitUntil([&] { return controller.userDriver().notificationWindow() != nullptr; }, 1500ms))
        << "a window was made during the recording";
    // Neither the launcher's check, its centring nor its close brings it up or loses it meanwhile.
    std::optional<UpdateCheckOutcome> outcome;
    controller.checkForUpdatesInBackground([&](const UpdateCheckOutcome& o) { outcome = o; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->result, UpdateCheckResult::updateAvailable);
    controller.moveToCenter(QString());
    controller.closeNotificationWindow(); // the launcher opened and closed during the recording
    EXPECT_EQ(controller.userDriver().notificationWindow(), nullptr);
    EXPECT_EQ(server.requests(), requests + 1) << "the feed was asked again";

    recording = false;
    controller.recordingStateChanged();
    ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QStringLiteral("update_ready_to_install"); }))
        << "shown after the recording: " << windowTitle().toStdString();
    EXPECT_EQ(buttonTexts(), QStringList{QStringLiteral("restart_now")});
    EXPECT_TRUE(WindowManager::shared().registeredWindowNumbers().contains(quint32(window()->winId())));

    // A second recording starts while the question is shown: it leaves the screen, and a press
    // that comes through anyway restarts nothing; the question comes back after the recording.
    recording = true;
    controller.recordingStateChanged();
    EXPECT_FALSE(window()->isVisible());
    press(QStringLiteral("restart_now"));
    EXPECT_EQ(relaunches, 0);
    EXPECT_EQ(installedVersion(), QStringLiteral("1.0.0"));
    EXPECT_FALSE(window()->isVisible());
    recording = false;
    controller.recordingStateChanged();
    EXPECT_EQ(windowTitle(), QStringLiteral("update_ready_to_install"));
    press(QStringLiteral("restart_now"));
    EXPECT_EQ(installedVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(relaunches, 1);
}

// Without a recording the update window shows each state at once, and a recording that starts
// takes it off the screen with the state it had, which comes back when the recording ends.
TEST_F(UpdateTest, TheUpdateWindowStepsAsideForARecording) {
    publish(QStringLiteral("1.0.0"));
    struct Case {
        const char* name;
        std::function<void()> check;
        const char* title;
    };
    const Case cases[] = {
        {"the user's check", [&] { controller.checkForUpdates(); }, "already_up_to_date"},
        {"no feed", [&] { SettingsKeys::updateFeedUrl.reset(); controller.checkForUpdates(); }, "update_not_set_up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
        ASSERT_TRUE(test::waitUntil([&] { return windowTitle() == QString::fromLatin1(c.title); }));
        recording = true;
        controller.recordingStateChanged();
        EXPECT_FALSE(window()->isVisible());
        // A background check during the recording leaves the window's answer alone.
        std::optional<UpdateCheckOutcome> outcome;
        controller.checkForUpdatesInBackground([&](const UpdateCheckOutcome& o) { outcome = o; });
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
        ASSERT_NE(window(), nullptr);
        EXPECT_FALSE(window()->isVisible());
        recording = false;
        controller.recordingStateChanged();
        EXPECT_EQ(windowTitle(), QString::fromLatin1(c.title));
        press(QStringLiteral("ok"));
    }
}

TEST(UpdateFeedTest, FeedsAndSignatures) {
    EXPECT_FALSE(parseAppcast("<rss><channel></channel></rss>"));
    EXPECT_FALSE(parseAppcast("<rss><channel><item>"));
    const Expected<AppcastItem> item = parseAppcast(
        R"(<rss><channel><item><version>1.2</version><enclosure url="https://x/a.tgz" length="5" signature="AAAA"/></item>
           <item><version>1.10</version><enclosure url="https://x/b.tgz" length="7" signature="AAAA"/></item></channel></rss>)");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->version, QVersionNumber(1, 10));
    EXPECT_EQ(item->packageUrl, QUrl(QStringLiteral("https://x/b.tgz")));

    const SigningKey key;
    const QByteArray publicKey(reinterpret_cast<const char*>(key.publicKey), sizeof key.publicKey);
    EXPECT_TRUE(verifyPackageSignature("data", key.sign("data"), publicKey));
    EXPECT_FALSE(verifyPackageSignature("datA", key.sign("data"), publicKey));
    EXPECT_FALSE(verifyPackageSignature("data", key.sign("data"), QByteArray()));
    EXPECT_FALSE(verifyPackageSignature("data", QByteArray(), publicKey));
}

TEST(UpdateWindowTest, EveryStateShowsItsTextsAndButtons) {
    UpdateNotificationWindow window;
    int blocks = 0;
    QList<std::pair<UpdateChoice, int>> answers;
    struct State {
        std::function<void()> show;
        QString title;
        QStringList buttons;
        const char* screenshot;
    };
    const QList<State> states = {
        {[&] { window.showChecking([&] { ++blocks; }); }, "checking_updates", {"cancel"}, "recorder-update-checking"},
        {[&] { window.showUpdateAvailable(false, [&](UpdateChoice c, int t) { answers << std::pair(c, t); }); },
         "update_available", {"install_now", "install_later"}, "recorder-update-available"},
        {[&] { window.showUpdateAvailable(true, [&](UpdateChoice c, int t) { answers << std::pair(c, t); }); },
         "update_available", {"install_now", "close"}, "recorder-update-available-installing"},
        {[&] { window.showDownloadProgress(37.5); }, "downloading_update", {}, "recorder-update-downloading"},
        {[&] { window.showReadyToInstall([&] { ++blocks; }); }, "update_ready_to_install", {"restart_now"},
         "recorder-update-ready"},
        {[&] { window.showUpToDate(); }, "already_up_to_date", {"ok"}, "recorder-update-up-to-date"},
        {[&] { window.showError(Error{QStringLiteral("Update"), 7, QStringLiteral("The package is not signed")}, [] {}); },
         "update_error", {"retry", "cancel"}, "recorder-update-error"},
        {[&] { window.showNotSetUp(); }, "update_not_set_up", {"ok"}, "recorder-update-not-set-up"},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.screenshot);
        state.show();
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.title(), state.title);
        QStringList texts;
        for (QPushButton* button : window.buttons())
            texts << button->text();
        EXPECT_EQ(texts, state.buttons);
        EXPECT_EQ(window.isProgressVisible(), state.title == QStringLiteral("downloading_update"));
        EXPECT_FALSE(test::saveScreenshot(window, QString::fromLatin1(state.screenshot)).isEmpty());
    }
    window.showDownloadProgress(37.5);
    EXPECT_DOUBLE_EQ(window.progressValue(), 37.5);
    // The message is set smaller than the title, and larger than a footnote.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == window.title()) {
            EXPECT_EQ(label->font().pixelSize(), 16);
        }
        if (label->text() == window.message()) {
            EXPECT_EQ(label->font().pixelSize(), 13);
        }
    }
    EXPECT_TRUE(window.message().contains(QStringLiteral("37.5")) || window.message().contains(QStringLiteral("download_complete")));

    // Buttons answer once; "close" answers dismiss and closes.
    window.showUpdateAvailable(true, [&](UpdateChoice c, int t) { answers << std::pair(c, t); });
    window.buttons()[0]->click();
    window.buttons()[0]->click();
    window.buttons()[1]->click();
    EXPECT_EQ(answers, (QList<std::pair<UpdateChoice, int>>{{UpdateChoice::install, 1}}));
    EXPECT_FALSE(window.isVisible());
}

// The update window belongs to the launcher: it must not stay over the desktop, nor be caught by
// the recording the launcher's close starts.
TEST(UpdateWindowTest, ClosingTheLauncherClosesTheUpdateWindow) {
    WindowManager manager;
    UpdateController& updates = UpdateController::shared();
    updates.userDriver().setWindowMaker([] { return new UpdateNotificationWindow; });
    for (const bool aboutToRecord : {false, true}) {
        SCOPED_TRACE(aboutToRecord);
        manager.showMainWindow();
        updates.checkForUpdates(); // no feed is set up: the window shows the error
        ASSERT_TRUE(test::waitUntil([&] {
            return updates.userDriver().notificationWindow() && updates.userDriver().notificationWindow()->isVisible();
        }));
        QPointer<QWidget> shown = updates.userDriver().notificationWindow();
        manager.setAboutToRecord(aboutToRecord);
        manager.closeWindow(WindowRegistry::mainWindow);
        EXPECT_EQ(updates.userDriver().notificationWindow(), nullptr);
        EXPECT_TRUE(!shown || !shown->isVisible());
        manager.setAboutToRecord(false);
    }
}

// English texts for a handful of keys, as the language settings install them.
class EnglishTexts : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* key, const char*, int) const override {
        const QByteArray k(key);
        if (k == "downloading_update") return QStringLiteral("Downloading update");
        if (k == "download_complete") return QStringLiteral("%.1f%% complete");
        return {};
    }
};

TEST(UpdateWindowTest, ShownStateFollowsTheLanguage) {
    UpdateNotificationWindow window;
    window.showDownloadProgress(37.5);
    EXPECT_EQ(window.title(), QStringLiteral("downloading_update"));
    EnglishTexts english;
    QCoreApplication::installTranslator(&english);
    QApplication::processEvents();
    EXPECT_EQ(window.title(), QStringLiteral("Downloading update"));
    EXPECT_EQ(window.message(), QStringLiteral("37.5% complete"));
    QCoreApplication::removeTranslator(&english);
}

} // namespace

// What opens a place or the sound settings on desktops that offer different openers: programs on
// a PATH of the test's own that write down how they were called, and the file manager's service
// on the test's session bus.
#include "platform/system/desktop_opener.h"

#include "support/test_support.h"
#include "system/desktop_services.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qv::test {
namespace {

using Outcome = DesktopOpener::Outcome;

// The answer of one request, once it comes.
struct Answer {
    std::shared_ptr<std::optional<Outcome>> outcome = std::make_shared<std::optional<Outcome>>();
    DesktopOpener::Done done() const {
        return [outcome = outcome](Outcome result) { *outcome = result; };
    }
    bool wait() const { return waitUntil([this] { return outcome->has_value(); }, std::chrono::seconds(10)); }
    bool opened() const { return *outcome == Outcome::opened; }
};

enum class Request { openFolder, reveal, soundSettings, address, missingFolder, fileInMissingFolder };

struct Program {
    const char* name;
    int exitCode;
};

// Without the file manager's service on the bus, each request goes through the programs in turn
// until one opens it: one missing or exiting with an error passes it on.
TEST(DesktopOpener, TriesTheDesktopsOpenersInTurnUntilOneOpensThePlace) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs on a session bus of its own";
    QTemporaryDir place;
    const QString folder = place.path();
    const QString file = place.filePath(QStringLiteral("export.mp4"));
    const QString missing = place.filePath(QStringLiteral("gone"));
    const QString page = QStringLiteral("https://example.org/zh");
    struct Case {
        const char* name;
        Request request;
        QList<Program> programs;
        QStringList called; // "%1" stands for the folder, "%2" for the page
        Outcome outcome;
        const char* browsers = nullptr;
    };
    const Case cases[] = {
        {"a desktop with gio only", Request::openFolder, {{"gio", 0}}, {"gio open %1"}, Outcome::opened},
        {"xdg-open finding no handler", Request::openFolder, {{"xdg-open", 4}, {"gio", 0}},
         {"xdg-open %1", "gio open %1"}, Outcome::opened},
        {"a file manager only", Request::openFolder, {{"thunar", 0}}, {"thunar %1"}, Outcome::opened},
        {"nothing that opens", Request::openFolder, {{"xdg-open", 4}, {"gio", 2}}, {"xdg-open %1", "gio open %1"},
         Outcome::nothingOpened},
        {"no opener at all", Request::openFolder, {}, {}, Outcome::nothingOpened},
        // A folder that is not there is not handed to a program: a file manager would open a window
        // that says only that.
        {"a folder that is not there", Request::missingFolder, {{"xdg-open", 0}, {"nautilus", 0}}, {},
         Outcome::placeMissing},
        {"a file shown in its folder", Request::reveal, {{"gio", 0}}, {"gio open %1"}, Outcome::opened},
        {"a file and no opener", Request::reveal, {}, {}, Outcome::nothingOpened},
        {"a file in a folder that is not there", Request::fileInMissingFolder, {{"gio", 0}}, {}, Outcome::placeMissing},
        {"the sound settings outside GNOME", Request::soundSettings, {{"gnome-control-center", 1}, {"pavucontrol", 0}},
         {"gnome-control-center sound", "pavucontrol --tab=4"}, Outcome::opened},
        {"no sound settings", Request::soundSettings, {{"xdg-open", 0}, {"gio", 0}}, {}, Outcome::nothingOpened},
        {"a page with xdg-open", Request::address, {{"xdg-open", 0}}, {"xdg-open %2"}, Outcome::opened},
        // xdg-open finds no browser (3: no tool for it); the browser named by BROWSER does.
        {"a page in the browser the user named", Request::address, {{"xdg-open", 3}, {"my-browser", 0}},
         {"xdg-open %2", "my-browser %2"}, Outcome::opened, "no-such-browser:my-browser"},
        {"a desktop without a browser", Request::address, {{"xdg-open", 3}, {"gio", 2}}, {"xdg-open %2", "gio open %2"},
         Outcome::nothingOpened},
        {"a page and no opener", Request::address, {}, {}, Outcome::nothingOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrograms programs;
        for (const Program& program : c.programs)
            programs.add(QString::fromLatin1(program.name), program.exitCode);
        const QByteArray savedBrowsers = qgetenv("BROWSER");
        qputenv("BROWSER", c.browsers ? QByteArray(c.browsers) : QByteArray());
        Answer answer;
        switch (c.request) {
        case Request::openFolder: DesktopOpener::openFolder(folder, nullptr, answer.done()); break;
        case Request::missingFolder: DesktopOpener::openFolder(missing, nullptr, answer.done()); break;
        case Request::reveal: DesktopOpener::reveal(file, nullptr, answer.done()); break;
        case Request::fileInMissingFolder:
            DesktopOpener::reveal(missing + QStringLiteral("/export.mp4"), nullptr, answer.done());
            break;
        case Request::soundSettings: DesktopOpener::openSoundSettings(nullptr, answer.done()); break;
        case Request::address: DesktopOpener::openAddress(QUrl(page), nullptr, answer.done()); break;
        }
        ASSERT_TRUE(answer.wait());
        qputenv("BROWSER", savedBrowsers);
        EXPECT_EQ(**answer.outcome, c.outcome);
        QStringList expected;
        for (const QString& call : c.called)
            expected << QString(call).replace(QStringLiteral("%1"), folder).replace(QStringLiteral("%2"), page);
        EXPECT_EQ(programs.calls(), expected);
    }
}

// A file manager started with the folder is the window itself and keeps running: once it has
// run a moment without failing, the folder counts as open.
TEST(DesktopOpener, AnOpenerThatKeepsRunningHasOpenedThePlace) {
    QTemporaryDir place;
    FakePrograms programs;
    programs.add(QStringLiteral("nautilus"), 0, 5);
    Answer answer;
    DesktopOpener::openFolder(place.path(), nullptr, answer.done());
    ASSERT_TRUE(answer.wait());
    EXPECT_TRUE(answer.opened());
    EXPECT_EQ(programs.calls(), QStringList{QStringLiteral("nautilus ") + place.path()});
    EXPECT_FALSE(programs.ended(QStringLiteral("nautilus")));
    // It is left to run; the test waits for it to end, so it leaves nothing behind.
    EXPECT_TRUE(waitUntil([&] { return programs.ended(QStringLiteral("nautilus")); }, std::chrono::seconds(10)));
}

// The caller's object gone before the answer (the window that asked was closed): nobody is told.
TEST(DesktopOpener, TellsNoCallerThatIsGone) {
    QTemporaryDir place;
    FakePrograms programs;
    programs.add(QStringLiteral("gio"), 0, 1);
    Answer answer;
    auto caller = std::make_unique<QObject>();
    DesktopOpener::openFolder(place.path(), caller.get(), answer.done());
    caller.reset();
    ASSERT_TRUE(waitUntil([&] { return programs.ended(QStringLiteral("gio")); }));
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(answer.outcome->has_value());
}

// Where the desktop's file manager offers its service, it shows the file selected; no program runs.
TEST(DesktopOpener, ShowsAFileSelectedThroughTheFileManagersService) {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_FALSE(address.isEmpty()) << "runs on a session bus of its own";
    BusServices services(address);
    auto* fileManager = new FakeFileManager;
    ASSERT_TRUE(services.offer(fileManager, QStringLiteral("org.freedesktop.FileManager1"),
                               QStringLiteral("/org/freedesktop/FileManager1")));
    QTemporaryDir place;
    const QString file = place.filePath(QStringLiteral("Recording.qvrx"));
    FakePrograms programs;
    programs.add(QStringLiteral("gio"), 0);
    Answer answer;
    DesktopOpener::reveal(file, nullptr, answer.done());
    ASSERT_TRUE(answer.wait());
    EXPECT_TRUE(answer.opened());
    EXPECT_EQ(fileManager->takeShownItems(), QStringList{QUrl::fromLocalFile(file).toString()});
    EXPECT_TRUE(programs.calls().isEmpty()) << programs.calls().join('\n').toStdString();
}

} // namespace
} // namespace qv::test

#include "account/account_test_server.h"
#include "account/user_manager.h"
#include "killed_recording.h"
#include "platform/media/media_fixtures.h"
#include "project/file_path_manager.h"
#include "project/project_info.h"
#include "project/video_config.h"
#include "shell/recent_files_manager.h"
#include "support/test_support.h"
#include "support/xtest_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <csignal>

// After gtest, whose own "None" the X11 macro would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace qv;

namespace {

// One connection of the test for looking at the display; a window may go between two requests.
Display* lookupDisplay() {
    static Display* const display = [] {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return XOpenDisplay(nullptr);
    }();
    return display;
}

// A tray host owns the tray selection of screen 0 (the system tray protocol).
bool trayHostIsUp() {
    Display* display = lookupDisplay();
    return display && XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False)) != None;
}

// A 24 px tray in the top-left corner: its one icon is ours.
void startTrayHost(QProcess& tray, const QProcessEnvironment& environment) {
    tray.setProcessEnvironment(environment);
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                          QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                          QStringLiteral("--width"), QStringLiteral("24"), QStringLiteral("--height"),
                                          QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("false")});
    ASSERT_TRUE(tray.waitForStarted());
    ASSERT_TRUE(test::waitUntil(trayHostIsUp, std::chrono::seconds(10)));
}

bool isOurs(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    const bool ours = qstrcmp(hint.res_name, "quorvex") == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return ours;
}

QList<Window> childrenOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    QList<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
        result = QList<Window>(children, children + count);
        XFree(children);
    }
    return result;
}

// A pop-up menu of ours is shown: an override-redirect window at the top (the display has no
// window manager), as Qt makes its menus.
bool aMenuIsShown() {
    Display* display = lookupDisplay();
    if (!display)
        return false;
    const QList<Window> topLevel = childrenOf(display, DefaultRootWindow(display));
    return std::any_of(topLevel.cbegin(), topLevel.cend(), [display](Window window) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
               attributes.override_redirect && isOurs(display, window);
    });
}

// The tray host has taken our icon in: a window of ours below one of the top-level windows.
bool trayHoldsAnIcon() {
    Display* display = lookupDisplay();
    if (!display)
        return false;
    std::function<bool(Window)> holdsOurs = [&](Window window) {
        const QList<Window> children = childrenOf(display, window);
        return std::any_of(children.cbegin(), children.cend(),
                           [&](Window child) { return isOurs(display, child) || holdsOurs(child); });
    };
    const QList<Window> topLevel = childrenOf(display, DefaultRootWindow(display));
    return std::any_of(topLevel.cbegin(), topLevel.cend(), [&](Window window) { return holdsOurs(window); });
}

void xdotool(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// One Escape closes the menu, and it stays closed.
bool escapeClosesTheMenu() {
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    if (!test::waitUntil([] { return !aMenuIsShown(); }, std::chrono::seconds(10)))
        return false;
    return !test::waitUntil(aMenuIsShown, std::chrono::seconds(1));
}

// The visible windows of the test's X display whose whole title matches: the title as it
// stands, or any of the alternatives of a pattern.
QStringList windowTitled(const QString& title, bool pattern = false) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^(%1)$").arg(pattern ? title : QRegularExpression::escape(title))});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int windowsTitled(const QString& title) {
    return windowTitled(title).size();
}

// The 32-bit values of a property of the window (CARDINAL or WINDOW items).
QList<unsigned long> propertyOf(Window window, const char* name, Atom type) {
    Display* display = lookupDisplay();
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    QList<unsigned long> values;
    if (display && XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                                      &actualType, &format, &count, &remaining, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values = QList<unsigned long>(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

// A window manager has taken the display.
bool windowManaged() {
    Display* display = lookupDisplay();
    return display && !propertyOf(DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).isEmpty();
}

// The desktop's work area (_NET_WORKAREA of the first desktop), in the display's pixels.
std::optional<QRect> workArea() {
    const QList<unsigned long> area = propertyOf(DefaultRootWindow(lookupDisplay()), "_NET_WORKAREA", XA_CARDINAL);
    if (area.size() < 4)
        return std::nullopt;
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

// Where a managed window stands with the manager's frame (_NET_FRAME_EXTENTS), in the display's pixels.
std::optional<QRect> framedGeometry(Window window) {
    Display* display = lookupDisplay();
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    const QList<unsigned long> extents = propertyOf(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (!display || extents.size() != 4 || !XGetWindowAttributes(display, window, &attributes) ||
        attributes.map_state != IsViewable ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    // Left, right, top, bottom.
    return QRect(x - int(extents[0]), y - int(extents[2]), attributes.width + int(extents[0] + extents[1]),
                 attributes.height + int(extents[2] + extents[3]));
}

// The top-level windows from the bottom up: the manager's stacking list, else the root's children.
QList<Window> stackingOrder() {
    Display* display = lookupDisplay();
    const QList<unsigned long> managed = propertyOf(DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (!managed.isEmpty())
        return QList<Window>(managed.cbegin(), managed.cend());
    return childrenOf(display, DefaultRootWindow(display));
}

// A panel along the display's bottom edge that reserves its height (a dock with a strut, as a
// desktop's task bar), so the manager takes it out of the work area.
class BottomPanel {
public:
    explicit BottomPanel(int height) : m_display(lookupDisplay()) {
        const int width = DisplayWidth(m_display, DefaultScreen(m_display));
        const int bottom = DisplayHeight(m_display, DefaultScreen(m_display));
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, bottom - height, unsigned(width),
                                       unsigned(height), 0, 0, 0x202020);
        const Atom dock = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
        const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
        XMapWindow(m_display, m_window);
        XFlush(m_display);
    }
    ~BottomPanel() {
        XDestroyWindow(m_display, m_window);
        XFlush(m_display);
    }
    BottomPanel(const BottomPanel&) = delete;
    BottomPanel& operator=(const BottomPanel&) = delete;

private:
    Display* m_display;
    Window m_window;
};

QString describe(const std::optional<QRect>& rect) {
    return rect ? QStringLiteral("%1,%2 %3x%4").arg(rect->x()).arg(rect->y()).arg(rect->width()).arg(rect->height())
                : QStringLiteral("none");
}

// The application's scale (QT_SCALE_FACTOR), which it inherits from the test.
double applicationScale() {
    bool read = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&read);
    return read && scale > 0 ? scale : 1.0;
}

class ApplicationLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs an X display and xdotool";
        // The test's private X display keeps these launches apart from any running Quorvex.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        first.setProcessEnvironment(environment);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
    QString makeProject(const QString& name) {
        const QString directory = root.filePath(name + QStringLiteral(".qvrx"));
        QDir().mkpath(directory);
        EXPECT_TRUE(writeProjectInfo(directory, makeNewProjectInfo(name, QDateTime::currentDateTimeUtc().addSecs(counter++))));
        return directory;
    }

    // Starts a tray host, then the application, and waits for its launcher and its tray icon.
    void startBesideATray(QProcess& tray) {
        ASSERT_NO_FATAL_FAILURE(startTrayHost(tray, first.processEnvironment()));
        first.start(QStringLiteral(QV_APP_PATH), {});
        ASSERT_TRUE(first.waitForStarted());
        ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 1; }, test::applicationStartTimeout));
        ASSERT_TRUE(test::waitUntil(trayHoldsAnIcon, std::chrono::seconds(10)));
    }

    QTemporaryDir root;
    QProcess first;
    int counter = 0;
};

TEST_F(ApplicationLaunchTest, OpensProjectsFromItsArgumentsAndFromLaterLaunches) {
    const QString alpha = makeProject(QStringLiteral("Alpha"));
    const QString beta = makeProject(QStringLiteral("Beta"));
    first.start(QStringLiteral(QV_APP_PATH), {alpha});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Alpha.qvrx")) == 1; }, test::applicationStartTimeout));
    // Opened from a file: no launcher, no permission window.
    EXPECT_EQ(windowsTitled(QStringLiteral("Quorvex")), 0);

    // A second launch hands its project over and ends; the same project again keeps one window.
    for (const QString& project : {beta, alpha}) {
        QProcess second;
        second.setProcessEnvironment(first.processEnvironment());
        second.start(QStringLiteral(QV_APP_PATH), {project});
        ASSERT_TRUE(second.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
        EXPECT_EQ(second.exitCode(), 0);
    }
    ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Beta.qvrx")) == 1; }, test::applicationStartTimeout));
    EXPECT_EQ(windowsTitled(QStringLiteral("Alpha.qvrx")), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
}

// A copy of a project (`cp -a` keeps its recording date) is another project: opened while the
// original's editor is open, it gets an editor of its own; opened again, each project brings its
// own editor back.
TEST_F(ApplicationLaunchTest, ACopyOfAnOpenProjectOpensInAnEditorOfItsOwn) {
    const QString demo = makeProject(QStringLiteral("Demo"));
    const QString copy = root.filePath(QStringLiteral("Copy of demo.qvrx"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), demo, copy}), 0);
    first.start(QStringLiteral(QV_APP_PATH), {demo});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Demo.qvrx")) == 1; }, test::applicationStartTimeout));

    const auto launchWith = [&](const QString& project) {
        QProcess second;
        second.setProcessEnvironment(first.processEnvironment());
        second.start(QStringLiteral(QV_APP_PATH), {project});
        ASSERT_TRUE(second.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
        EXPECT_EQ(second.exitCode(), 0);
    };
    ASSERT_NO_FATAL_FAILURE(launchWith(copy));
    EXPECT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Copy of demo.qvrx")) == 1; },
                                test::applicationStartTimeout))
        << "the copy did not open in an editor of its own";
    for (const QString& project : {demo, copy})
        ASSERT_NO_FATAL_FAILURE(launchWith(project));
    QTest::qWait(1000); // the two requests handed over are served
    EXPECT_EQ(windowsTitled(QStringLiteral("Demo.qvrx")), 1);
    EXPECT_EQ(windowsTitled(QStringLiteral("Copy of demo.qvrx")), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(ApplicationLaunchTest, StartsWithTheLauncherOrThePermissionWindow) {
    first.start(QStringLiteral(QV_APP_PATH), {});
    ASSERT_TRUE(first.waitForStarted());
    // The test display offers frame reads, XInput2 and XTEST: both permissions hold.
    ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 1; }, test::applicationStartTimeout));
    EXPECT_EQ(windowsTitled(QStringLiteral("permission_settings")), 0);

    // A plain second launch brings the running one forward instead of starting another.
    QProcess second;
    second.setProcessEnvironment(first.processEnvironment());
    second.start(QStringLiteral(QV_APP_PATH), {});
    ASSERT_TRUE(second.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
    EXPECT_EQ(second.exitCode(), 0);
    QTest::qWait(300);
    EXPECT_EQ(windowsTitled(QStringLiteral("Quorvex")), 1);

    // SIGTERM goes through the ordinary termination and ends the process cleanly.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

// A termination signal (a logout, systemd, kill) with an editor of a new recording open asks
// nothing: the application ends within seconds and the recording stays on disk.
TEST_F(ApplicationLaunchTest, ATerminationSignalEndsItWithAnEditorOpenAndKeepsTheRecording) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const QString alpha = makeProject(QStringLiteral("Alpha%1").arg(signal));
        first.start(QStringLiteral(QV_APP_PATH), {alpha});
        ASSERT_TRUE(first.waitForStarted());
        const QString editor = QStringLiteral("Alpha%1.qvrx").arg(signal);
        ASSERT_TRUE(test::waitUntil([&] { return windowsTitled(editor) == 1; }, test::applicationStartTimeout));
        QTest::qWait(500); // the editor has loaded its (empty) recording

        ::kill(pid_t(first.processId()), signal);
        // Ending joins the editor's loading and drawing threads, which a busy machine holds up.
        ASSERT_TRUE(first.waitForFinished(30000)) << "still running 30 s after the signal";
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first.exitCode(), 0);
        EXPECT_TRUE(QFileInfo::exists(QDir(alpha).filePath(QStringLiteral("project.json"))));
    }
}

// The executable reports the version and build number the build declares.
TEST(ApplicationVersionTest, TheExecutableReportsTheBuiltVersion) {
    QProcess version;
    version.start(QStringLiteral(QV_APP_PATH), {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(version.readAllStandardOutput()).trimmed(),
              QStringLiteral("Quorvex %1 (%2)").arg(QStringLiteral(QV_BUILT_VERSION), QStringLiteral(QV_BUILT_BUILD_NUMBER)));
}

// Opened as a file manager opens it, a project that cannot be read is named in an alert; once
// the alert is dismissed nothing of the application is left (no tray here), so it ends.
TEST_F(ApplicationLaunchTest, AnUnreadableProjectIsShownAndTheApplicationThenEnds) {
    const QString broken = root.filePath(QStringLiteral("Broken.qvrx"));
    QDir().mkpath(broken);
    QFile info(broken + QStringLiteral("/project.json"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("{\"name\": ");
    info.close();
    first.start(QStringLiteral(QV_APP_PATH), {broken});
    ASSERT_TRUE(first.waitForStarted());
    const QString alertTitle = QStringLiteral("Cannot Open File|无法打开文件|無法開啟檔案|file_open_error_title");
    QString alert;
    ASSERT_TRUE(test::waitUntil([&] {
        alert = windowTitled(alertTitle, true).value(0);
        return !alert.isEmpty();
    }, test::applicationStartTimeout));
    EXPECT_EQ(windowsTitled(QStringLiteral("Quorvex")), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), alert});
    QTest::qWait(300);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(first.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

// With a tray host on the display (as on KDE, Xfce, Cinnamon or MATE) the recent projects are
// reached from the tray icon's menu and open in their editor.
TEST_F(ApplicationLaunchTest, WithATrayOpenRecentOpensAProjectFromTheTrayMenu) {
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs trayer (scripts/install-deps)";
    const QString alpha = makeProject(QStringLiteral("Alpha"));
    RecentFilesManager::shared().clear();
    RecentFilesManager::shared().addRecentFile(alpha);

    QProcess tray;
    ASSERT_NO_FATAL_FAILURE(startBesideATray(tray));
    // Right button on the icon, then by keyboard: Start Recording, Open…, Open Recent, its first project.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("12"), QStringLiteral("12"),
                                                  QStringLiteral("click"), QStringLiteral("3")});
    QTest::qWait(500);
    for (const char* key : {"Down", "Down", "Down", "Right", "Return"}) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)});
        QTest::qWait(200);
    }
    EXPECT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Alpha.qvrx")) == 1; }, test::applicationStartTimeout));
    tray.kill();
    tray.waitForFinished(5000);
    RecentFilesManager::shared().clear();
}

// Once the launcher is closed the tray icon is the way back: a left, double or middle click opens
// the same menu as the right button, whose "Start Recording" brings the launcher.
TEST_F(ApplicationLaunchTest, EveryClickOnTheTrayIconOpensItsMenu) {
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs trayer (scripts/install-deps)";
    QProcess tray;
    ASSERT_NO_FATAL_FAILURE(startBesideATray(tray));
    test::XTestInput().closeWindow(windowTitled(QStringLiteral("Quorvex")).value(0).toULong());
    ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 0; }, std::chrono::seconds(10)));
    EXPECT_EQ(first.state(), QProcess::Running) << "the tray keeps the application";

    const std::pair<const char*, QStringList> clicks[] = {
        {"left", {QStringLiteral("click"), QStringLiteral("1")}},
        {"double", {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                    QStringLiteral("80"), QStringLiteral("1")}},
        {"middle", {QStringLiteral("click"), QStringLiteral("2")}},
        {"right", {QStringLiteral("click"), QStringLiteral("3")}},
    };
    for (const auto& [name, click] : clicks) {
        SCOPED_TRACE(name);
        xdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("12"), QStringLiteral("12")} + click);
        ASSERT_TRUE(test::waitUntil(aMenuIsShown, std::chrono::seconds(10)));
        QTest::qWait(1000); // as a user reads the menu: the second press of a double click is handled
        EXPECT_EQ(windowsTitled(QStringLiteral("Quorvex")), 0) << "a click only opens the menu";
        ASSERT_TRUE(escapeClosesTheMenu());
    }
    // A press held on the icon opens the menu; Escape closes it all the same.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("mousedown"),
             QStringLiteral("1")});
    ASSERT_TRUE(test::waitUntil(aMenuIsShown, std::chrono::seconds(10)));
    EXPECT_TRUE(escapeClosesTheMenu());
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    // Its first entry, "Start Recording", brings the launcher back.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("click"),
             QStringLiteral("1")});
    ASSERT_TRUE(test::waitUntil(aMenuIsShown, std::chrono::seconds(10)));
    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    EXPECT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 1; }, test::applicationStartTimeout));
    tray.kill();
    tray.waitForFinished(5000);
}

// Started again while only its tray icon is left (the launcher closed as Alt+F4 closes it), the
// running application shows its launcher: the icon the tray host holds is no window to bring back.
TEST_F(ApplicationLaunchTest, StartedAgainWithOnlyItsTrayIconLeftItShowsTheLauncher) {
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs trayer (scripts/install-deps)";
    QProcess tray;
    ASSERT_NO_FATAL_FAILURE(startBesideATray(tray));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        test::XTestInput().closeWindow(windowTitled(QStringLiteral("Quorvex")).value(0).toULong());
        ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 0; }, std::chrono::seconds(10)));
        QProcess second;
        second.setProcessEnvironment(first.processEnvironment());
        second.start(QStringLiteral(QV_APP_PATH), {});
        ASSERT_TRUE(second.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 1; }, test::applicationStartTimeout))
            << "no launcher after the second start";
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    tray.kill();
    tray.waitForFinished(5000);
}

// An export killed midway leaves its hidden work file in the folder it wrote to; the next start
// removes it, but not the work file of an export that still runs (in another process).
TEST_F(ApplicationLaunchTest, AStartRemovesTheWorkFilesOfExportsThatWereKilled) {
    const QString target = root.filePath(QStringLiteral("kill2.mp4"));
    const QString notes = FilePathManager::exportWorkFileNotesDirectory();
    QProcess running;
    const QString runningFile = root.filePath(test::startExport(running, target, notes));
    QProcess killed;
    const QString killedFile = root.filePath(test::startExport(killed, target, notes));
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(killedFile));

    first.start(QStringLiteral(QV_APP_PATH), {});
    ASSERT_TRUE(first.waitForStarted());
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(killedFile); }, test::applicationStartTimeout))
        << "the killed export's work file is still there";
    ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 1; }, test::applicationStartTimeout));
    EXPECT_TRUE(QFileInfo::exists(runningFile));
    EXPECT_FALSE(QFileInfo::exists(target));
    running.kill();
    running.waitForFinished(10000);
}

// "--help" prints the usage, in the language chosen in the settings, and ends, as "--version"
// does: with a display it opens no window, without one it does not fail for the want of it.
TEST_F(ApplicationLaunchTest, HelpPrintsTheUsageAndEnds) {
    const std::pair<const char*, const char*> languages[] = {{nullptr, "Usage: quorvex"}, {"zh-Hans", "用法：quorvex"},
                                                             {"zh-Hant", "用法：quorvex"}};
    for (const bool withDisplay : {true, false}) {
        for (const auto& [language, usage] : languages) {
            SCOPED_TRACE(std::string(withDisplay ? "display " : "no display ") + (language ? language : "default"));
            QSettings settings;
            if (language)
                settings.setValue(QStringLiteral("app_language"), QString::fromLatin1(language));
            else
                settings.remove(QStringLiteral("app_language"));
            settings.sync();
            QProcessEnvironment environment = first.processEnvironment();
            if (!withDisplay) {
                environment.remove(QStringLiteral("DISPLAY"));
                environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
                environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            }
            QProcess help;
            help.setProcessEnvironment(environment);
            help.start(QStringLiteral(QV_APP_PATH), {QStringLiteral("--help")});
            ASSERT_TRUE(help.waitForFinished(test::milliseconds(test::applicationStartTimeout))) << "it ends by itself";
            EXPECT_EQ(help.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(help.exitCode(), 0);
            const QString printed = QString::fromUtf8(help.readAllStandardOutput());
            EXPECT_TRUE(printed.startsWith(QString::fromUtf8(usage))) << printed.toStdString();
            EXPECT_TRUE(printed.contains(QStringLiteral("--version")));
            EXPECT_EQ(windowsTitled(QStringLiteral("Quorvex")), 0);
        }
    }
    QSettings().remove(QStringLiteral("app_language"));
}

// Under a window manager every window of ours opens whole inside the desktop's work area, its
// frame included: the editor at 1200 × 800 points where that fits, shorter where the title bar and
// a panel leave less room, so its timeline and its title bar's buttons stay on the display.
TEST_F(ApplicationLaunchTest, TheEditorOpensInsideTheWorkAreaWithItsFrame) {
    if (!windowManaged())
        GTEST_SKIP() << "needs a window manager on the display (QUORVEX_TEST_WINDOW_MANAGER=openbox)";
    Display* display = lookupDisplay();
    const QRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    const double scale = applicationScale();
    for (const int panelHeight : {0, 40}) {
        SCOPED_TRACE(panelHeight);
        std::optional<BottomPanel> panel;
        if (panelHeight > 0)
            panel.emplace(int(panelHeight * scale));
        const int available = screen.height() - int(panelHeight * scale);
        ASSERT_TRUE(test::waitUntil([&] { return workArea() && workArea()->height() == available; }, std::chrono::seconds(10)))
            << "work area " << describe(workArea()).toStdString();
        const QRect area = *workArea();

        const QString name = QStringLiteral("Placed%1").arg(panelHeight);
        first.start(QStringLiteral(QV_APP_PATH), {makeProject(name)});
        ASSERT_TRUE(first.waitForStarted());
        const QString title = name + QStringLiteral(".qvrx");
        ASSERT_TRUE(test::waitUntil([&] { return windowsTitled(title) == 1; }, test::applicationStartTimeout));
        const Window editor = windowTitled(title).value(0).toULong();
        std::optional<QRect> frame;
        EXPECT_TRUE(test::waitUntil([&] { return (frame = framedGeometry(editor)) && area.contains(*frame); },
                                    std::chrono::seconds(10)))
            << "the editor's frame " << describe(frame).toStdString() << " leaves the work area "
            << describe(area).toStdString();
        if (frame) {
            // The width of 1200 points fits; the height of 800 does not, and takes what there is.
            XWindowAttributes client;
            ASSERT_TRUE(XGetWindowAttributes(display, editor, &client));
            EXPECT_EQ(client.width, int(1200 * scale));
            EXPECT_LT(client.height, int(800 * scale));
            EXPECT_GE(frame->height(), area.height() - int(2 * scale)) << describe(frame).toStdString();
        }
        first.terminate();
        ASSERT_TRUE(first.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
    }
}

// A recording killed midway is named at the next start in a notice over the launcher; its Open
// brings the recording's editor in front, not under the launcher, which floats above other
// windows: as when a recording ends, the launcher closes.
TEST_F(ApplicationLaunchTest, ARecoveredRecordingOpensInFrontOfTheLauncher) {
    const QString killed = QDir(FilePathManager::shared().projectsDirectory()).filePath(QStringLiteral("Killed.qvrx"));
    ASSERT_TRUE(QDir().mkpath(killed));
    ASSERT_TRUE(writeProjectInfo(killed, makeNewProjectInfo(QStringLiteral("Killed"), QDateTime::currentDateTimeUtc())));
    ASSERT_NO_FATAL_FAILURE(test::writeKilledRecording(QDir(killed).filePath(RecordedFileName::screenVideo), 45, true));

    first.start(QStringLiteral(QV_APP_PATH), {});
    ASSERT_TRUE(first.waitForStarted());
    // A start on a busy machine takes its time.
    ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 1; }, test::applicationStartTimeout));
    const Window launcher = windowTitled(QStringLiteral("Quorvex")).value(0).toULong();
    QString notice;
    ASSERT_TRUE(test::waitUntil([&] {
        notice = windowTitled(QStringLiteral("Recording Recovered")).value(0);
        return !notice.isEmpty();
    }, std::chrono::seconds(30))) << "no notice of the recovered recording";
    // Its default answer opens the recording; a key that came before the notice took the
    // keyboard is given again once the notice is seen to stay.
    const auto noticeGone = [] { return windowTitled(QStringLiteral("Recording Recovered")).isEmpty(); };
    for (int attempt = 0; attempt < 3 && !noticeGone(); ++attempt) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), notice});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        test::waitUntil(noticeGone, std::chrono::seconds(15));
    }
    ASSERT_TRUE(noticeGone()) << "the notice took no answer";
    ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Killed.qvrx")) == 1; }, test::applicationStartTimeout))
        << "the recovered recording did not open";
    const Window editor = windowTitled(QStringLiteral("Killed.qvrx")).value(0).toULong();
    // The launcher, which floats, is gone or below the editor.
    const auto editorAboveLauncher = [&] {
        const QList<Window> order = stackingOrder();
        return order.contains(editor) && order.indexOf(editor) > order.indexOf(launcher) &&
               windowsTitled(QStringLiteral("Killed.qvrx")) == 1;
    };
    EXPECT_TRUE(test::waitUntil(editorAboveLauncher, std::chrono::seconds(10))) << "the launcher covers the editor";
    // It stays so once the window manager has settled.
    QTest::qWait(500);
    EXPECT_TRUE(editorAboveLauncher()) << "the launcher came back over the editor";
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
    QDir(killed).removeRecursively();
}

// The top-left point of a window's inside on the display, in the display's pixels.
std::optional<QPoint> insideOrigin(Window window) {
    Display* display = lookupDisplay();
    Window child = 0;
    int x = 0, y = 0;
    if (!display || !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QPoint(x, y);
}

// On a screen smaller than our windows ask for (a laptop's 800 × 600 after a resize), each opens
// whole on it, its frame included: the launcher, taller than the screen, the editor, wider, whose
// Export button then stays on the display, and the settings window of a fixed size, larger too.
TEST_F(ApplicationLaunchTest, EveryWindowFitsASmallScreen) {
    Display* display = lookupDisplay();
    const QRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    if (screen.width() > 900 * applicationScale())
        GTEST_SKIP() << "needs a screen narrower than the editor (QUORVEX_TEST_SCREEN_SIZE=800x600)";
    struct Case {
        const char* name;
        QStringList arguments;
        QString title; // a pattern of the window's title
        QString keys;  // pressed in the launcher to open the window
    };
    const QString project = makeProject(QStringLiteral("Narrow"));
    const Case cases[] = {
        {"the launcher", {}, QStringLiteral("Quorvex"), {}},
        {"the editor", {project}, QStringLiteral("Narrow\\.qvrx"), {}},
        {"the settings window", {}, QStringLiteral("Settings|settings|设置|設定"), QStringLiteral("ctrl+comma")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first.start(QStringLiteral(QV_APP_PATH), c.arguments);
        ASSERT_TRUE(first.waitForStarted());
        if (!c.keys.isEmpty()) {
            ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 1; }, test::applicationStartTimeout));
            const QString launcher = windowTitled(QStringLiteral("Quorvex")).value(0);
            // Given again while the window has not come: a key before the launcher took the keyboard is lost.
            test::waitUntil([&] {
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), launcher});
                xdotool({QStringLiteral("key"), c.keys});
                return test::waitUntil([&] { return windowTitled(c.title, true).size() == 1; }, std::chrono::seconds(3));
            }, std::chrono::seconds(30));
        }
        ASSERT_TRUE(test::waitUntil([&] { return windowTitled(c.title, true).size() == 1; }, test::applicationStartTimeout));
        const Window window = windowTitled(c.title, true).value(0).toULong();
        const QRect area = workArea().value_or(screen);
        std::optional<QRect> placed;
        EXPECT_TRUE(test::waitUntil([&] {
            if (windowManaged()) {
                placed = framedGeometry(window);
            } else {
                XWindowAttributes attributes;
                const std::optional<QPoint> origin = insideOrigin(window);
                placed = origin && XGetWindowAttributes(display, window, &attributes)
                             ? std::optional<QRect>(QRect(*origin, QSize(attributes.width, attributes.height)))
                             : std::nullopt;
            }
            return placed && area.contains(*placed);
        }, std::chrono::seconds(10)))
            << c.name << " stands at " << describe(placed).toStdString() << " on " << describe(area).toStdString();
        first.terminate();
        ASSERT_TRUE(first.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
    }
}

// An editor opened while the launcher is shown comes in front of it, whichever way it is opened:
// File ▸ Open Recent in the launcher's menu bar, or a project handed over by a second launch (a
// file manager). The launcher, which floats above other windows, would otherwise cover the editor
// and its export sheet and take the clicks meant for them; it closes, as when a recording ends.
TEST_F(ApplicationLaunchTest, AnEditorOpenedOverTheLauncherComesInFrontOfIt) {
    const double scale = applicationScale();
    const QStringList routes = {QStringLiteral("Open Recent"), QStringLiteral("second launch")};
    for (const QString& route : routes) {
        SCOPED_TRACE(route.toStdString());
        const QString name = QStringLiteral("Front%1").arg(routes.indexOf(route));
        const QString project = makeProject(name);
        RecentFilesManager::shared().clear();
        RecentFilesManager::shared().addRecentFile(project);
        QSettings().sync();

        first.start(QStringLiteral(QV_APP_PATH), {});
        ASSERT_TRUE(first.waitForStarted());
        ASSERT_TRUE(test::waitUntil([] { return windowsTitled(QStringLiteral("Quorvex")) == 1; }, test::applicationStartTimeout));
        if (route == routes[0]) {
            // The launcher's menu bar stands at the top of its inside: its first menu, clicked
            // again while a busy launcher has not taken the click, then by keyboard the File
            // menu's Open Recent and its first project.
            ASSERT_TRUE(test::waitUntil([&] {
                const std::optional<QPoint> origin = insideOrigin(windowTitled(QStringLiteral("Quorvex")).value(0).toULong());
                if (!origin)
                    return false;
                const QPoint menu = *origin + QPoint(int(12 * scale), int(8 * scale));
                xdotool({QStringLiteral("mousemove"), QString::number(menu.x()), QString::number(menu.y()),
                         QStringLiteral("click"), QStringLiteral("1")});
                return test::waitUntil(aMenuIsShown, std::chrono::seconds(5));
            }, test::applicationStartTimeout)) << "the launcher's menu did not open";
            for (const char* key : {"Right", "Down", "Right", "Return"}) {
                QTest::qWait(300);
                xdotool({QStringLiteral("key"), QString::fromLatin1(key)});
            }
        } else {
            QProcess second;
            second.setProcessEnvironment(first.processEnvironment());
            second.start(QStringLiteral(QV_APP_PATH), {project});
            ASSERT_TRUE(second.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
            EXPECT_EQ(second.exitCode(), 0);
        }
        const QString title = name + QStringLiteral(".qvrx");
        ASSERT_TRUE(test::waitUntil([&] { return windowsTitled(title) == 1; }, test::applicationStartTimeout))
            << "the project did not open";
        // No launcher over the editor: it is gone from the display. The editor's X window is looked
        // up each time: Qt makes a new one when a window's flags change.
        const auto launcherGone = [&] {
            return windowsTitled(QStringLiteral("Quorvex")) == 0 && windowsTitled(title) == 1 &&
                   stackingOrder().contains(windowTitled(title).value(0).toULong());
        };
        EXPECT_TRUE(test::waitUntil(launcherGone, std::chrono::seconds(10))) << "the launcher stays over the editor";
        // It stays so once the window manager has settled.
        QTest::qWait(500);
        EXPECT_TRUE(launcherGone()) << "the launcher came back over the editor";
        first.terminate();
        ASSERT_TRUE(first.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
    }
    RecentFilesManager::shared().clear();
}

// Without an X server to reach, the application says so and ends with a failure, instead of the
// toolkit's abort: DISPLAY unset, or naming a display nothing answers at (whichever platform the
// environment names, the application's own X11 one is checked).
TEST(ApplicationWithoutDisplayTest, SaysThatNoX11DisplayCanBeReachedAndEnds) {
    const QString nowhere = QStringLiteral(":9999");
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X9999"))) << "a server runs at " << nowhere.toStdString();
    struct Case {
        const char* name;
        std::optional<QString> display;
        std::optional<QString> platform;
        QString said;
    };
    const Case cases[] = {
        {"unset", std::nullopt, std::nullopt, QStringLiteral("DISPLAY is not set")},
        {"unset, xcb named", std::nullopt, QStringLiteral("xcb"), QStringLiteral("DISPLAY is not set")},
        {"refused", nowhere, std::nullopt, QStringLiteral("“:9999” refused the connection")},
        {"refused, xcb named", nowhere, QStringLiteral("xcb"), QStringLiteral("“:9999” refused the connection")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (c.display)
            environment.insert(QStringLiteral("DISPLAY"), *c.display);
        if (c.platform)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), *c.platform);
        QProcess application;
        application.setProcessEnvironment(environment);
        application.start(QStringLiteral(QV_APP_PATH), {});
        ASSERT_TRUE(application.waitForFinished(test::milliseconds(test::applicationStartTimeout))) << "it ends by itself";
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << "aborted";
        EXPECT_EQ(application.exitCode(), 1);
        const QString said = QString::fromUtf8(application.readAllStandardError());
        EXPECT_TRUE(said.startsWith(QStringLiteral("quorvex: no X11 display can be reached: "))) << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Reinstalling"))) << said.toStdString();
    }
}

// A sign-in outlives the process: the next start restores it and checks its token with the
// account service, which refreshes the user; once the service refuses the token, that start
// signs the user out.
TEST_F(ApplicationLaunchTest, ARestartKeepsTheSignInUntilTheServiceRefusesItsToken) {
    using test::userInfoPath;
    test::AccountTestServer server;
    server.answer(userInfoPath, test::CannedAnswer{200, R"({"code":200,"data":)" + test::loginDataJson("Ada Renamed", "tok-2") + "}"});
    StoredUserInfo record;
    record.uid = 42;
    record.nickname = QStringLiteral("Ada");
    record.token = QStringLiteral("tok-1");
    bool written = false;
    UserStore::write(record, [&] { written = true; });
    ASSERT_TRUE(test::waitUntil([&] { return written; }, std::chrono::seconds(30)));
    QSettings().sync();

    for (const char* expectedToken : {"Bearer tok-1", "Bearer tok-2"}) {
        const qsizetype asked = server.requests(userInfoPath).size();
        first.start(QStringLiteral(QV_APP_PATH), {});
        ASSERT_TRUE(first.waitForStarted());
        ASSERT_TRUE(test::waitUntil([&] { return server.requests(userInfoPath).size() == asked + 1; },
                                    std::chrono::seconds(30)));
        EXPECT_EQ(server.requests(userInfoPath).last().headers.find("Authorization")->second, expectedToken);
        if (std::string(expectedToken) == "Bearer tok-1") {
            // The service's fresh record replaces the stored one, new token included.
            ASSERT_TRUE(test::waitUntil([] { return test::storedUser() && test::storedUser()->token == QStringLiteral("tok-2"); },
                                        test::applicationStartTimeout));
            EXPECT_EQ(test::storedUser()->nickname, QStringLiteral("Ada Renamed"));
            server.answer(userInfoPath, test::CannedAnswer{401, R"({"code":401,"msg":"token expired"})"});
        } else {
            ASSERT_TRUE(test::waitUntil([] { return !test::storedUser(); }, test::applicationStartTimeout));
        }
        first.terminate();
        ASSERT_TRUE(first.waitForFinished(test::milliseconds(test::applicationStartTimeout)));
    }
}

// The desktop entry is valid and the project folder type matches ".qvrx" folders.
TEST(DesktopIntegrationTest, DesktopEntryAndProjectType) {
    const QString resources = QStringLiteral(QV_RESOURCES_DIR);
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "needs desktop-file-utils and shared-mime-info";
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {resources + QStringLiteral("/quorvex.desktop")});
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

    QTemporaryDir mime;
    QDir().mkpath(mime.filePath(QStringLiteral("packages")));
    ASSERT_TRUE(QFile::copy(resources + QStringLiteral("/quorvex-mime.xml"), mime.filePath(QStringLiteral("packages/quorvex.xml"))));
    ASSERT_EQ(QProcess::execute(QStringLiteral("update-mime-database"), {mime.path()}), 0);
    QFile globs(mime.filePath(QStringLiteral("globs2")));
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(globs.readAll().contains("application/x-quorvex-project:*.qvrx"));
}

} // namespace

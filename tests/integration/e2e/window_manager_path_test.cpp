// The real application under a window manager, as users run it (ctest runs these cases on a display
// that openbox manages; elsewhere they are skipped): the manager stacks our windows by its own
// rules, and a window that fills the display stands in its full-screen layer. What must be in
// front is checked in the manager's stacking order and in the display's pixels.
#include "user_path_fixture.h"

#include "base/settings_keys.h"
#include "platform/media/media_probe.h"
#include "project/file_path_manager.h"
#include "project/video_config.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::AppSession;
using test::folderEntries;
using test::UserPathTest;

// The desktop's colour: the area selection dims it, and none of our windows shows it.
const QColor desktop(0x33, 0x66, 0xAA);

class WindowManagerPathTest : public UserPathTest {
protected:
    void SetUp() override {
        UserPathTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!AppSession::isWindowManaged())
            GTEST_SKIP() << "needs a window manager on the display (QUORVEX_TEST_WINDOW_MANAGER=openbox)";
        QProcess root;
        root.start(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), desktop.name()});
        ASSERT_TRUE(root.waitForFinished(10000) && root.exitCode() == 0);
    }

    // The shown window that `matches` picks, and where it stands in the stacking order (its index
    // from the bottom); -1 when there is none.
    static std::pair<int, QRect> stacked(const std::function<bool(const AppSession::ShownWindow&)>& matches) {
        const QList<AppSession::ShownWindow> windows = AppSession::stackedWindows();
        for (int index = int(windows.size()) - 1; index >= 0; --index)
            if (matches(windows[index]))
                return {index, windows[index].frame};
        return {-1, {}};
    }
    static std::pair<int, QRect> titled(const QString& pattern) {
        const QRegularExpression title(pattern);
        return stacked([&](const AppSession::ShownWindow& window) { return title.match(window.title).hasMatch(); });
    }
    static std::pair<int, QRect> sized(QSize size) {
        return stacked([&](const AppSession::ShownWindow& window) { return window.frame.size() == size; });
    }

    // How many pixels of the display inside `area` are `like`.
    static int pixelsLike(const QRect& area, const std::function<bool(QColor)>& like) {
        const QImage display = AppSession::grabDisplay();
        const QRect inside = area.intersected(display.rect());
        int count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                count += like(display.pixelColor(x, y)) ? 1 : 0;
        return count;
    }

    // The newest window titled so is on top of every other and shows at least `least` pixels
    // that are `like` (a part of it none of the windows below has).
    void expectInFront(const QString& pattern, const std::function<bool(QColor)>& like, int least) {
        ASSERT_TRUE(AppSession::waitForWindow(pattern, 10s)) << pattern.toStdString() << " did not open";
        const bool onTop = test::waitUntil(
            [&] {
                const QList<AppSession::ShownWindow> windows = AppSession::stackedWindows();
                return !windows.isEmpty() && QRegularExpression(pattern).match(windows.last().title).hasMatch();
            });
        QStringList order;
        for (const AppSession::ShownWindow& window : AppSession::stackedWindows())
            order << (window.title.isEmpty() ? QStringLiteral("(untitled)") : window.title);
        EXPECT_TRUE(onTop) << pattern.toStdString() << " is not on top; bottom to top: " << order.join(", ").toStdString();
        const QRect frame = titled(pattern).second;
        int seen = 0;
        EXPECT_TRUE(test::waitUntil([&] { return (seen = pixelsLike(frame, like)) >= least; }))
            << pattern.toStdString() << " is covered: " << seen << " of its pixels seen";
    }

    static void typeText(const QString& text) {
        QProcess type;
        type.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
        ASSERT_TRUE(type.waitForFinished(20000) && type.exitCode() == 0);
    }
};

bool isRed(QColor colour) {
    return colour.red() > 200 && colour.green() < 110 && colour.blue() < 110;
}

// The yellow of an alert's warning sign.
bool isWarningYellow(QColor colour) {
    return colour.red() > 200 && colour.green() > 170 && colour.blue() < 90;
}

// The green of the sign-in's messaging and phone symbols.
bool isSignInGreen(QColor colour) {
    return colour.green() > 150 && colour.red() < 90 && colour.blue() < 150;
}

// "Custom Area" on the launcher opens the selection over the whole display with its bar below the
// rectangle; the bar stands above the selection and its Start Recording, clicked, records the area
// while the recording's control bar stands above the selection too.
TEST_F(WindowManagerPathTest, AnAreaRecordingStartsFromItsBarAboveTheSelection) {
    AppSession app;
    ASSERT_TRUE(app.start());
    const auto launcher = AppSession::waitForWindow(QStringLiteral("^Quorvex$"));
    ASSERT_TRUE(launcher) << "no launcher";
    const QRect display = AppSession::grabDisplay().rect();
    const auto selection = [&] {
        return stacked([&](const AppSession::ShownWindow& window) { return window.frame == display; });
    };
    const QSize bar(600, 36);
    // "Custom Area", right of "Full Screen" under "Display"; the launcher takes clicks once shown.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            m_input.click(at(*launcher, 249, 336));
            return test::waitUntil([&] { return selection().first >= 0 && sized(bar).first >= 0; }, 1500ms);
        },
        30s))
        << "no area selection with its bar";
    const auto areaBar = sized(bar);
    EXPECT_GT(areaBar.first, selection().first) << "the bar is below the selection";

    // The bar is seen: its light face in its right half, around its Start Recording (a push button
    // with a dark label), where the dimmed desktop would be dark.
    const int row = areaBar.second.top() + 9;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QImage shown = AppSession::grabDisplay();
            int light = 0;
            for (int x = areaBar.second.center().x(); x <= areaBar.second.right(); ++x)
                light += qGray(shown.pixel(x, row)) > 180;
            return light > 200;
        }))
        << "the bar's Start Recording is not seen";
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_wm_area_selection"));
    // Start Recording ends 8 points before the close button, which ends 8 points before the bar's edge.
    m_input.click(at(areaBar.second, -95, areaBar.second.height() / 2));

    const auto controls = AppSession::waitForWindow(QStringLiteral("^Recording Control$"), 20s);
    ASSERT_TRUE(controls) << "the recording did not start";
    EXPECT_TRUE(test::waitUntil([&] { return sized(bar).first < 0; }, 10s)) << "the area bar stayed";
    EXPECT_GT(titled(QStringLiteral("^Recording Control$")).first, selection().first)
        << "the control bar is below the selection";
    int red = 0;
    EXPECT_TRUE(test::waitUntil([&] { return (red = pixelsLike(*controls, isRed)) > 100; }))
        << "the control bar's Stop is not seen: " << red << " red pixels";
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_wm_area_recording"));
    QTest::qWait(1500);
    m_input.pressKeys({XK_Control_L, XK_Alt_L, XK_s});

    // The recording is the area: the selection's first rectangle, 600 × 450 in the display's middle.
    ASSERT_TRUE(AppSession::waitForWindow(QStringLiteral("\\.qvrx$"), 60s)) << "no editor after stopping";
    const QStringList projects = folderEntries(FilePathManager::shared().projectsDirectory());
    ASSERT_EQ(projects.size(), 1);
    const auto video = MediaProbe::probe(
        QDir(FilePathManager::shared().projectsDirectory()).filePath(projects.first() + QStringLiteral("/") +
                                                                     RecordedFileName::screenVideo));
    ASSERT_TRUE(video && video->video);
    EXPECT_EQ(video->video->width, 600);
    EXPECT_EQ(video->video->height, 450);

    closeEditorByQuitting(QStringLiteral("^Save this recording\\?$"));
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(app.waitForExit(20s)) << "the application did not quit";
}

// Windows we open come in front of ours, which float above other applications' windows: the alert
// for a damaged project chosen in File ▸ Open, the alert for a recent project gone meanwhile, and
// the sign-in window opened from the settings, which stays in front of the launcher once the
// settings close.
TEST_F(WindowManagerPathTest, WindowsWeOpenComeInFrontOfOurs) {
    const QString damaged = m_scratch.filePath(QStringLiteral("damaged.qvrx"));
    ASSERT_TRUE(QDir().mkpath(damaged));
    QFile project(QDir(damaged).filePath(QStringLiteral("project.json")));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write("not a project");
    project.close();
    const QString gone = m_scratch.filePath(QStringLiteral("gone.qvrx"));
    ASSERT_TRUE(QDir().mkpath(gone));
    SettingsKeys::recentFiles.write({QJsonObject{{QStringLiteral("id"), QStringLiteral("e2e-gone")},
                                                 {QStringLiteral("url"), QUrl::fromLocalFile(gone).toString()},
                                                 {QStringLiteral("name"), QStringLiteral("gone")},
                                                 {QStringLiteral("lastOpenTime"), 0.0}}});
    QSettings().sync();

    AppSession app;
    ASSERT_TRUE(app.start());
    const auto launcher = AppSession::waitForWindow(QStringLiteral("^Quorvex$"));
    ASSERT_TRUE(launcher) << "no launcher";
    QTest::qWait(500);

    // File ▸ Open…, the damaged project's folder typed in the dialog.
    m_input.click(at(*launcher, 84, 8));
    QTest::qWait(400);
    m_input.key(XK_Down);
    m_input.key(XK_Return);
    ASSERT_TRUE(AppSession::waitForWindow(QStringLiteral("^Select a Quorvex Project$"), 10s)) << "no open dialog";
    ASSERT_TRUE(AppSession::focusNewestWindow(QStringLiteral("^Select a Quorvex Project$")));
    typeText(damaged);
    m_input.key(XK_Return);
    expectInFront(QStringLiteral("^Cannot Open File$"), isRed, 40);
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_wm_damaged_project"));
    ASSERT_TRUE(AppSession::focusNewestWindow(QStringLiteral("^Cannot Open File$")));
    m_input.key(XK_Return);
    ASSERT_TRUE(AppSession::waitUntilGone(QStringLiteral("^Cannot Open File$"), 10s));

    // File ▸ Open Recent ▸ a project removed while the menu lists it.
    openFirstRecentProject(*launcher, {}, [&] { EXPECT_TRUE(QDir(gone).removeRecursively()); });
    expectInFront(QStringLiteral("^File Not Found$"), isWarningYellow, 40);
    ASSERT_TRUE(AppSession::focusNewestWindow(QStringLiteral("^File Not Found$")));
    m_input.key(XK_Return);
    ASSERT_TRUE(AppSession::waitUntilGone(QStringLiteral("^File Not Found$"), 10s));

    // The settings (the launcher's gear), then General ▸ Sign In….
    m_input.click(at(*launcher, 309, 48));
    const auto settings = AppSession::waitForWindow(QStringLiteral("^Settings$"), 10s);
    ASSERT_TRUE(settings) << "no settings";
    QTest::qWait(500);
    m_input.click(at(*settings, -82, 60));
    expectInFront(QStringLiteral("^Sign In$"), isSignInGreen, 30);
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_wm_sign_in"));
    ASSERT_TRUE(AppSession::closeWindow(QStringLiteral("^Settings$")));
    ASSERT_TRUE(AppSession::waitUntilGone(QStringLiteral("^Settings$"), 10s)) << "the settings stayed";
    expectInFront(QStringLiteral("^Sign In$"), isSignInGreen, 30);
    AppSession::saveDisplayScreenshot(QStringLiteral("e2e_wm_sign_in_without_settings"));
}

} // namespace
} // namespace qv

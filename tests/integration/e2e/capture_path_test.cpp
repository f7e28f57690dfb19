// What the real application records of a display without a desktop: an area over the bare root
// background, and a window that appears while the recording is paused by its global shortcut.
// Driven by pointer and key input; the results are read from the recorded video.
#include "typing_window.h"
#include "user_path_fixture.h"

#include "base/settings_keys.h"
#include "project/file_path_manager.h"
#include "project/input_event_files.h"
#include "project/video_config.h"
#include "recording/support/media_analysis.h"
#include "support/test_support.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::AppSession;
using test::folderEntries;

bool isNear(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The root window's own background, as `xsetroot -solid` sets it (a pixel) or as a picture is
// set on the root (a tiled pixmap), with no desktop publishing it (_XROOTPMAP_ID).
struct RootBackground {
    const char* label;
    QColor colour;
    std::optional<QColor> tileCorner; // a pixmap of 64 × 64 whose bottom-right quarter has this colour
    static constexpr int tile = 64;

    QColor at(QPoint root) const {
        const bool corner = root.x() % tile >= tile / 2 && root.y() % tile >= tile / 2;
        return corner && tileCorner ? *tileCorner : colour;
    }

    void apply() const {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        const Window root = DefaultRootWindow(display);
        if (tileCorner) {
            const Pixmap pixmap = XCreatePixmap(display, root, tile, tile, unsigned(DefaultDepth(display, DefaultScreen(display))));
            GC gc = XCreateGC(display, pixmap, 0, nullptr);
            XSetForeground(display, gc, colour.rgb() & 0xffffff);
            XFillRectangle(display, pixmap, gc, 0, 0, tile, tile);
            XSetForeground(display, gc, tileCorner->rgb() & 0xffffff);
            XFillRectangle(display, pixmap, gc, tile / 2, tile / 2, tile / 2, tile / 2);
            XFreeGC(display, gc);
            // The server keeps the picture while the root shows it.
            XSetWindowBackgroundPixmap(display, root, pixmap);
            XFreePixmap(display, pixmap);
        } else {
            XSetWindowBackground(display, root, colour.rgb() & 0xffffff);
        }
        XClearWindow(display, root);
        XSync(display, False);
        XCloseDisplay(display);
    }
};

class CapturePathTest : public test::UserPathTest {
protected:
    // Stops by the global shortcut; the recorded screen video once the editor opened it.
    std::vector<std::pair<double, QImage>> stopAndReadFrames(const QStringList& projectsBefore) {
        m_input.pressKeys({XK_Control_L, XK_Alt_L, XK_s});
        if (!AppSession::waitForWindow(QStringLiteral("\\.qvrx$"), 60s)) {
            ADD_FAILURE() << "no editor after stopping";
            return {};
        }
        const QString project = newProject(projectsBefore);
        EXPECT_FALSE(project.isEmpty()) << "not one new project";
        return test::decodedFrames(QDir(project).filePath(RecordedFileName::screenVideo));
    }
};

// No window manager, desktop or compositing manager: the area selection, one of the windows left
// out of the recording, covers the display with the area cut out of it, and only the root
// background lies beneath. The recording shows that background, pixel for pixel where it is a
// picture. Also run at the application's scale of two (ctest's e2e_capture_path_test_x2).
TEST_F(CapturePathTest, AnAreaOverTheBareRootBackgroundRecordsIt) {
    const double scale = appScale();
    const QRect area(300, 200, 640, 360);
    const QRect pixels(QPoint(int(area.x() * scale), int(area.y() * scale)), area.size() * scale);
    const auto restoreRoot = qScopeGuard([] { RootBackground{"black", Qt::black, {}}.apply(); });
    for (const RootBackground& root : {RootBackground{"one colour", QColor(0x33, 0x66, 0xcc), {}},
                                       RootBackground{"a tiled picture", QColor(0x33, 0x66, 0xcc), QColor(0xcc, 0x99, 0x33)}}) {
        SCOPED_TRACE(root.label);
        root.apply();
        // The middles of the picture's squares, in display pixels, away from the area's edges.
        constexpr int square = RootBackground::tile / 2;
        std::vector<QPoint> samples;
        for (int y = pixels.top() + square; y < pixels.bottom() - square; y += square)
            for (int x = pixels.left() + square; x < pixels.right() - square; x += square)
                samples.emplace_back(x / square * square + square / 2, y / square * square + square / 2);
        const auto showsRoot = [&](const QImage& image, QPoint origin) {
            return std::all_of(samples.cbegin(), samples.cend(),
                               [&](QPoint p) { return isNear(image.pixelColor(p - origin), root.at(p), 12); });
        };
        ASSERT_TRUE(showsRoot(AppSession::grabDisplay(), {})) << "the display does not show the root background";

        // Drawn afresh for each background, as for a new user.
        UserDefaults::removeValue(QStringLiteral("savedArea"));
        const QStringList before = folderEntries(FilePathManager::shared().projectsDirectory());
        AppSession app;
        ASSERT_TRUE(app.start());
        startAnAreaRecording(pixels);
        if (HasFatalFailure())
            return;
        QTest::qWait(1500);
        EXPECT_TRUE(showsRoot(AppSession::grabDisplay(), {})) << "the display does not show the root in the area";
        const auto frames = stopAndReadFrames(before);
        ASSERT_FALSE(frames.empty());
        int showing = 0;
        for (const auto& [time, image] : frames)
            showing += showsRoot(image, pixels.topLeft()) ? 1 : 0;
        EXPECT_EQ(showing, int(frames.size())) << "frames without the root background (the last at "
                                               << frames.back().first << " s shows "
                                               << frames.back().second.pixelColor(samples.front() - pixels.topLeft()).name().toStdString()
                                               << ")";
    }
}

// Paused by the shortcut, a window opens on the area; resumed by the shortcut, nothing else moves
// on the display. The window is in the frames after the resume, and not in the first one.
TEST_F(CapturePathTest, AWindowOpenedDuringAPauseIsRecordedAfterTheShortcutResumes) {
    const QRect area(300, 200, 640, 360);
    const QStringList before = folderEntries(FilePathManager::shared().projectsDirectory());
    AppSession app;
    ASSERT_TRUE(app.start());
    startAnAreaRecording(area);
    if (HasFatalFailure())
        return;
    const auto bar = AppSession::waitForWindow(QStringLiteral("^Recording Control$"));
    ASSERT_TRUE(bar);
    // The bar's pause button, which turns into a continue button while paused, and its clock.
    const auto barPart = [&](int top, int bottom) {
        return AppSession::grabDisplay().copy(QRect(bar->left(), bar->top() + top, bar->width(), bottom - top));
    };
    const auto pauseButton = [&] { return barPart(85, 145); };
    const auto pressPauseResume = [&] {
        const QImage shown = pauseButton();
        m_input.pressKeys({XK_Control_L, XK_Alt_L, XK_p});
        return test::waitUntil([&] { return pauseButton() != shown; }, 5s);
    };
    // Recorded for a while once the clock runs, which it does from the video's first frame.
    const QImage stopped = barPart(180, 240);
    ASSERT_TRUE(test::waitUntil([&] { return barPart(180, 240) != stopped; }, 10s)) << "the recording did not start";
    QTest::qWait(500);
    ASSERT_TRUE(pressPauseResume()) << "the shortcut did not pause";
    const test::TypingWindow window(QRect(area.topLeft() + QPoint(140, 40), QSize(360, 90)));
    ASSERT_TRUE(window.isOpen());
    QTest::qWait(500);
    ASSERT_TRUE(pressPauseResume()) << "the shortcut did not resume";
    QTest::qWait(1500);
    const auto frames = stopAndReadFrames(before);
    ASSERT_FALSE(frames.empty());

    // White inside the window, the bare black root there before. The video starts a little
    // after the control bar appears, so its last second is surely after the resume.
    const QPoint inside = window.frame().bottomRight() - QPoint(4, 4) - area.topLeft();
    const auto showsWindow = [&](const QImage& image) { return qGray(image.pixel(inside)) > 200; };
    EXPECT_FALSE(showsWindow(frames.front().second)) << "the window is in the recording before the pause";
    int afterResume = 0;
    int missing = 0;
    for (const auto& [time, image] : frames) {
        if (time < frames.back().first - 1.0)
            continue;
        ++afterResume;
        missing += showsWindow(image) ? 0 : 1;
    }
    EXPECT_EQ(missing, 0) << "of " << afterResume << " frames in the last second, " << missing << " lack the window";

    // Pausing, resuming and stopping by shortcut typed nothing: no key is recorded, so no
    // automatic zoom comes of them.
    const auto keys = readKeyboardEvents(QDir(newProject(before)).filePath(RecordedFileName::keyboardData));
    ASSERT_TRUE(keys) << keys.error().message.toStdString();
    for (const RecordedKeyboardEvent& key : *keys)
        ADD_FAILURE() << "a key (" << key.keyCode << ") at " << key.timestamp << " s";
}

} // namespace
} // namespace qv

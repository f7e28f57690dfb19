// What the real application records of a display without a desktop: a window that appears while
// the recording is paused by its global shortcut. Driven by pointer and key input; the results
// are read from the recorded video.
#include "typing_window.h"
#include "user_path_fixture.h"

#include "project/file_path_manager.h"
#include "project/video_config.h"
#include "recording/support/media_analysis.h"
#include "support/test_support.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <vector>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::AppSession;
using test::folderEntries;

class CapturePathTest : public test::UserPathTest {
protected:
    // The project a recording made since `before` was listed.
    static QString newProject(const QStringList& before) {
        const QString projects = FilePathManager::shared().projectsDirectory();
        QStringList added = folderEntries(projects);
        for (const QString& earlier : before)
            added.removeAll(earlier);
        return added.size() == 1 ? QDir(projects).filePath(added.first()) : QString();
    }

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
}

} // namespace
} // namespace qv

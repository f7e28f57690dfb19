// Our windows are in no frame of a recording, its first ones included, also when the editor of
// the recording before lies beneath them: the real application, started again from that editor
// (Ctrl+R) as users do, in the full-display and the area mode. Run without a window manager and,
// as ctest's e2e_left_out_windows_path_test_openbox, under openbox.
#include "user_path_fixture.h"

#include "platform/media/video_frame_reader.h"
#include "project/file_path_manager.h"
#include "project/video_config.h"
#include "support/test_support.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::AppSession;
using test::folderEntries;

const QString editors = QStringLiteral("\\.qvrx$");

// The recording's opening frames (the first 50 ms) and its last one.
struct RecordedEnds {
    std::vector<std::pair<double, QImage>> first;
    QImage last;
};

RecordedEnds readEnds(const QString& path) {
    RecordedEnds ends;
    auto reader = VideoFrameReader::open(path, VideoPixelFormat::bgra);
    if (!reader)
        return ends;
    while (true) {
        auto frame = (*reader)->readFrame();
        if (!frame || !*frame)
            return ends;
        const VideoFrame& picture = **frame;
        QImage image = QImage(picture.row(0), picture.width, picture.height, picture.stride, QImage::Format_RGB32).copy();
        if (picture.timeSeconds() < 0.05)
            ends.first.emplace_back(picture.timeSeconds(), image);
        ends.last = std::move(image);
    }
}

// The share of the pixels in `area` (of both images) that differ clearly between them: more than
// the editor's own changes while it loads its preview (dark grey to black).
double differingShare(const QImage& a, const QImage& b, const QRect& area) {
    const QRect inside = area.intersected(a.rect()).intersected(b.rect());
    if (inside.isEmpty())
        return 0;
    qint64 differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 150;
        }
    return double(differing) / double(qint64(inside.width()) * inside.height());
}

class LeftOutWindowsPathTest : public test::UserPathTest {
protected:
    // Records for two seconds once the control bar is up, the pointer away from every window,
    // then stops by the shortcut; the new project once its editor opened.
    QString recordAndStop(const QStringList& before) {
        const int editorsBefore = AppSession::windowCount(editors);
        if (!AppSession::waitForWindow(QStringLiteral("^Recording Control$"), 20s)) {
            ADD_FAILURE() << "the recording did not start";
            return {};
        }
        m_input.moveTo(QPoint(AppSession::grabDisplay().width() - 2, 2));
        QTest::qWait(2000);
        m_input.pressKeys({XK_Control_L, XK_Alt_L, XK_s});
        if (!test::waitUntil([&] { return AppSession::windowCount(editors) > editorsBefore; }, 60s)) {
            ADD_FAILURE() << "no editor after stopping";
            return {};
        }
        const QString project = newProject(before);
        EXPECT_FALSE(project.isEmpty()) << "not one new project";
        return project;
    }

    // Ctrl+R in the newest editor brings the launcher back.
    std::optional<QRect> launcherFromTheEditor() {
        EXPECT_TRUE(AppSession::focusNewestWindow(editors));
        QTest::qWait(300);
        m_input.pressKeys({XK_Control_L, XK_r});
        return AppSession::waitForWindow(QStringLiteral("^Quorvex$"), 20s);
    }
};

TEST_F(LeftOutWindowsPathTest, OurWindowsAreNotInTheFirstFramesOfARecordingStartedOverTheEditor) {
    AppSession app;
    ASSERT_TRUE(app.start());
    const QString projects = FilePathManager::shared().projectsDirectory();
    QStringList before = folderEntries(projects);
    startRecordingFromTheLauncher();
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(recordAndStop(before).isEmpty());
    const QSize display = AppSession::grabDisplay().size();

    // Full display: where the launcher stood when Start Recording was clicked, and where the
    // control bar stands, the first frames show what the last one shows there (the editor).
    {
        SCOPED_TRACE("full display");
        const auto launcher = launcherFromTheEditor();
        ASSERT_TRUE(launcher) << "Ctrl+R in the editor brought no launcher";
        before = folderEntries(projects);
        startRecordingFromTheLauncher();
        if (HasFatalFailure())
            return;
        const auto bar = AppSession::waitForWindow(QStringLiteral("^Recording Control$"), 20s);
        ASSERT_TRUE(bar);
        const QString project = recordAndStop(before);
        ASSERT_FALSE(project.isEmpty());
        const RecordedEnds ends = readEnds(QDir(project).filePath(RecordedFileName::screenVideo));
        ASSERT_FALSE(ends.first.empty());
        // The video may be scaled from the display's pixels.
        const double scale = double(ends.last.width()) / display.width();
        const auto inVideo = [&](const QRect& r) {
            return QRect(int(r.x() * scale), int(r.y() * scale), int(r.width() * scale), int(r.height() * scale));
        };
        for (const auto& [time, image] : ends.first) {
            const double launcherShare = differingShare(image, ends.last, inVideo(*launcher));
            EXPECT_LT(launcherShare, 0.02) << "the launcher is in the frame at " << time << " s";
            if (launcherShare >= 0.02) {
                QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
                image.save(QStringLiteral(QV_SCREENSHOT_DIR "/e2e_left_out_first_frame.png"));
                ends.last.save(QStringLiteral(QV_SCREENSHOT_DIR "/e2e_left_out_last_frame.png"));
            }
            EXPECT_LT(differingShare(image, ends.last, inVideo(*bar)), 0.02) << "the control bar is in the frame at " << time << " s";
        }
    }

    // An area: the selection's border and handles, and its bar, are not in the first frames.
    {
        SCOPED_TRACE("area");
        ASSERT_TRUE(launcherFromTheEditor()) << "Ctrl+R in the editor brought no launcher";
        before = folderEntries(projects);
        const double scale = appScale();
        const QRect area(QPoint(int(320 * scale), int(200 * scale)), QSize(640, 400) * scale);
        startAnAreaRecording(area);
        if (HasFatalFailure())
            return;
        const QString project = recordAndStop(before);
        ASSERT_FALSE(project.isEmpty());
        const RecordedEnds ends = readEnds(QDir(project).filePath(RecordedFileName::screenVideo));
        ASSERT_FALSE(ends.first.empty());
        // The selection's border and handles lie along the area's edges.
        const int band = int(12 * scale);
        for (const auto& [time, image] : ends.first) {
            const QRect all = image.rect();
            for (const QRect& edge : {QRect(all.left(), all.top(), all.width(), band), QRect(all.left(), all.bottom() - band + 1, all.width(), band),
                                      QRect(all.left(), all.top(), band, all.height()), QRect(all.right() - band + 1, all.top(), band, all.height())})
                EXPECT_LT(differingShare(image, ends.last, edge), 0.02) << "the selection is in the frame at " << time << " s";
        }
    }
}

} // namespace
} // namespace qv

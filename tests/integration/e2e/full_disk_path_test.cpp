// A recording on a disk that fills up, through the real application: the recording stops by
// itself and opens with its mouse, keyboard and cursor files whole, and the next start finishes
// its video without calling it a recording that Quorvex quit during.
#include "noise_window.h"
#include "user_path_fixture.h"

#include "platform/media/recording_file_finisher.h"
#include "project/file_path_manager.h"
#include "project/input_event_files.h"
#include "project/project_assets.h"
#include "project/video_config.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>

namespace qv {
namespace {

using namespace std::chrono_literals;

using test::folderEntries;
using test::UserPathTest;

TEST_F(UserPathTest, ADiskThatFillsKeepsTheInputFilesAndTheNextStartTellsOfNoCrash) {
    const test::SmallDisk disk(30);
    if (disk.path().isEmpty())
        GTEST_SKIP() << "a 30 MB tmpfs for the recording folder cannot be mounted here (" << disk.why().toStdString()
                     << "); it needs root or CAP_SYS_ADMIN";
    ProjectSettingsKeys::customRecordingDirectory.write(disk.path());
    const auto defaultFolder = qScopeGuard([] {
        ProjectSettingsKeys::customRecordingDirectory.write(QString());
        QSettings().sync();
    });
    QSettings().sync();
    // About 12 MB left: some seconds of noise.
    disk.fill(QStringLiteral("filler"), 18 * 1024 * 1024);
    const QString projects = FilePathManager::shared().projectsDirectory();

    QString project;
    {
        test::AppSession app;
        ASSERT_TRUE(app.start());
        startRecordingFromTheLauncher();
        if (HasFatalFailure())
            return;
        const QRect display = test::AppSession::grabDisplay().rect();
        ASSERT_FALSE(display.isEmpty());
        test::NoiseWindow noise(QRect(0, 0, display.width(), display.height() * 3 / 4));
        ASSERT_TRUE(noise.isOpen());
        // Moves, clicks and keys until the full disk stops the recording and its editor opens.
        int step = 0;
        const bool opened = test::waitUntil(
            [&] {
                ++step;
                const QPoint point(200 + (step * 7) % 600, 150 + (step * 3) % 300);
                if (step % 4 == 0)
                    m_input.click(point);
                else if (step % 4 == 2)
                    m_input.key(XK_a);
                else
                    m_input.moveTo(point);
                return test::AppSession::windowCount(QStringLiteral("\\.qvrx$")) > 0;
            },
            120s);
        ASSERT_TRUE(opened) << "the full disk did not stop the recording into its editor";
        // What is free is what the journal held for the input files, less those files.
        ASSERT_LT(disk.freeBytes(), 4 * 1024 * 1024) << "the disk did not fill";
        const QStringList made = folderEntries(projects);
        ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
        project = QDir(projects).filePath(made.first());
        const QDir folder(project);

        // What the stop wrote reads back whole: events, cursor descriptions and their images.
        const auto mouse = readMouseEvents(folder.filePath(RecordedFileName::mouseData));
        ASSERT_TRUE(mouse) << mouse.error().message.toStdString();
        EXPECT_GT(mouse->size(), 10u);
        EXPECT_TRUE(std::any_of(mouse->begin(), mouse->end(),
                                [](const RecordedMouseEvent& event) { return event.eventType == "leftMouseDown"; }));
        const auto keys = readKeyboardEvents(folder.filePath(RecordedFileName::keyboardData));
        ASSERT_TRUE(keys) << keys.error().message.toStdString();
        EXPECT_FALSE(keys->empty());
        const auto cursors = loadCursorInfo(project);
        EXPECT_TRUE(cursors && !cursors->isEmpty());
        EXPECT_FALSE(folderEntries(folder.filePath(ProjectAssetName::cursorsFolder), {QStringLiteral("*.png")}).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(InputEventJournal::mouseFileName)));
        // The full disk left the video to be finished at the next start.
        EXPECT_TRUE(RecordingFileFinisher::isUnfinished(folder.filePath(RecordedFileName::screenVideo)));

        app.process().terminate();
        ASSERT_TRUE(app.waitForExit(20s));
    }

    // Space is freed; the next start finishes the video and says nothing of a crash: the user
    // was told when the recording stopped.
    ASSERT_TRUE(QFile::remove(QDir(disk.path()).filePath(QStringLiteral("filler"))));
    test::AppSession next;
    ASSERT_TRUE(next.start());
    ASSERT_TRUE(test::AppSession::waitForWindow(QStringLiteral("^Quorvex$")));
    const QString video = QDir(project).filePath(RecordedFileName::screenVideo);
    ASSERT_TRUE(test::waitUntil([&] { return !RecordingFileFinisher::isUnfinished(video); }, 60s))
        << "the video was not finished at the next start";
    // The notice comes on the main thread right after the files are finished.
    QTest::qWait(3000);
    test::AppSession::saveDisplayScreenshot(QStringLiteral("e2e_full_disk_next_start"));
    EXPECT_EQ(test::AppSession::windowCount(QStringLiteral("^Recording Recovered$")), 0)
        << "a recording that stopped itself and said so was offered as recovered from a crash";
    next.process().terminate();
    ASSERT_TRUE(next.waitForExit(20s));
}

} // namespace
} // namespace qv

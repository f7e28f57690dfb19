#include "recording/recording_recovery.h"

#include "audio/private_pulse_server.h"
#include "base/atomic_file.h"
#include "base/monotonic_clock.h"
#include "platform/media/media_probe.h"
#include "platform/media/recording_file_finisher.h"
#include "platform/x11/x11_display_list.h"
#include "project/file_path_manager.h"
#include "project/input_event_files.h"
#include "project/project_info.h"
#include "project/video_config.h"
#include "recording/support/moving_pointer.h"
#include "recording/support/moving_window.h"
#include "support/test_support.h"
#include "x11/private_x_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

namespace qv::test {
namespace {

// A recording killed with SIGKILL keeps its media up to the last fragment and its input events up
// to the last journal write, and finishing the project turns them into regular files that end at
// most a quarter second before the kill, on a moving screen as on a still one (whose frames are
// few and long), while the pointer moves and clicks shortly before the kill.
TEST(RecordingRecoveryTest, FinishesTheFilesOfARecordingKilledMidwayLosingAtMostAQuarterSecond) {
    PrivateXServer x(QSize(320, 240));
    PrivatePulseServer pulse;
    ASSERT_TRUE(x.isRunning() && pulse.isRunning());
    const auto displays = X11DisplayList::displays(x.displayName());
    ASSERT_TRUE(displays.hasValue());
    const std::pair<const char*, bool> cases[] = {{"a moving window", true}, {"a still screen", false}};
    for (const auto& [name, moving] : cases) {
        SCOPED_TRACE(name);
        x.fillRoot(QColor(40, 120, 40));
        std::unique_ptr<MovingWindow> window;
        if (moving)
            window = std::make_unique<MovingWindow>(x.displayName(), QSize(80, 80), QColor(200, 40, 40));
        pulse.play(stereoTone(440, 0.5, 7));
        MovingPointer pointer(x.displayName(), QPoint(160, 120), 80);

        QProcess recorder;
        recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recorder.start(QStringLiteral(RECORDING_CRASH_CHILD), {x.displayName(), displays->first().id});
        ASSERT_TRUE(waitUntil([&] { return recorder.peek(4096).count('\n') >= 2; }, std::chrono::seconds(15)))
            << "the recording did not start";
        const QString directory = QString::fromLocal8Bit(recorder.readLine()).trimmed();
        const qint64 origin = recorder.readLine().trimmed().toLongLong();
        ASSERT_TRUE(QFileInfo(directory).isDir()) << directory.toStdString();
        ASSERT_GT(origin, 0);
        waitUntil([&] { return monotonicNanoseconds() - origin >= 4'200'000'000; }, std::chrono::seconds(6));
        const double clickedAt = nanosecondsToSeconds(monotonicNanoseconds() - origin);
        pointer.click();
        waitUntil([&] { return monotonicNanoseconds() - origin >= 4'500'000'000; }, std::chrono::seconds(2));
        const qint64 killedAt = monotonicNanoseconds();
        ::kill(pid_t(recorder.processId()), SIGKILL);
        ASSERT_TRUE(recorder.waitForFinished(5000));
        const double recorded = nanosecondsToSeconds(killedAt - origin);

        const QDir folder(directory);
        const QString video = folder.filePath(QStringLiteral("recorded_output.mp4"));
        const QString audio = folder.filePath(QStringLiteral("recorded_output_system.m4a"));
        ASSERT_TRUE(RecordingFileFinisher::isUnfinished(video));
        ASSERT_TRUE(RecordingFileFinisher::isUnfinished(audio));

        const RecoveryReport report = finishUnfinishedRecordings(FilePathManager::shared().projectsDirectory());
        EXPECT_EQ(report.finished, (QStringList{video, audio}));
        EXPECT_TRUE(report.failures.isEmpty());
        EXPECT_TRUE(report.busy.isEmpty());
        EXPECT_FALSE(QFile::exists(folder.filePath(recordingLockFileName)));
        for (const QString& path : {video, audio}) {
            EXPECT_FALSE(RecordingFileFinisher::isUnfinished(path));
            const auto info = MediaProbe::probe(path);
            ASSERT_TRUE(info.hasValue()) << info.error().message.toStdString();
            std::printf("%s, %s: %.3f s of %.3f s recorded before the kill\n", name, qPrintable(QFileInfo(path).fileName()),
                        info->duration, recorded);
            EXPECT_LE(info->duration, recorded + 0.02) << path.toStdString();
            EXPECT_GE(info->duration, recorded - 0.25) << path.toStdString();
        }
        EXPECT_TRUE(readProjectInfo(directory).hasValue());

        // The events up to a quarter second before the kill, the click among them, in the files
        // the stop would have written.
        const QString mouseFile = folder.filePath(RecordedFileName::mouseData);
        const QString keyboardFile = folder.filePath(RecordedFileName::keyboardData);
        EXPECT_EQ(report.eventFiles, (QStringList{mouseFile, keyboardFile}));
        EXPECT_FALSE(QFile::exists(folder.filePath(InputEventJournal::mouseFileName)));
        EXPECT_FALSE(QFile::exists(folder.filePath(InputEventJournal::keyboardFileName)));
        const auto mouse = readMouseEvents(mouseFile);
        ASSERT_TRUE(mouse.hasValue()) << mouse.error().message.toStdString();
        ASSERT_FALSE(mouse->empty());
        std::printf("%s: the last of %zu events at %.3f s of %.3f s recorded before the kill, the click at %.3f s\n", name,
                    mouse->size(), mouse->back().timestamp, recorded, clickedAt);
        EXPECT_GE(mouse->back().timestamp, recorded - 0.25);
        EXPECT_LE(mouse->back().timestamp, recorded + 0.02);
        EXPECT_TRUE(std::any_of(mouse->cbegin(), mouse->cend(), [&](const RecordedMouseEvent& event) {
            return event.eventType == QStringLiteral("leftMouseDown") && event.timestamp >= clickedAt &&
                   event.timestamp <= clickedAt + 0.25;
        })) << "the click is lost";
        EXPECT_EQ(readWholeFile(mouseFile).valueOr(QByteArray()), encodeMouseEvents(*mouse));
        EXPECT_EQ(readWholeFile(keyboardFile).valueOr(QByteArray()), encodeKeyboardEvents({}));
        // Finished files are left alone the next time.
        EXPECT_TRUE(finishUnfinishedRecording(directory).finished.isEmpty());
    }
}

} // namespace
} // namespace qv::test

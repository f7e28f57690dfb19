#include "recording/recording_recovery.h"

#include "audio/private_pulse_server.h"
#include "platform/media/media_probe.h"
#include "platform/media/recording_file_finisher.h"
#include "platform/x11/x11_display_list.h"
#include "project/file_path_manager.h"
#include "project/project_info.h"
#include "recording/support/moving_window.h"
#include "support/test_support.h"
#include "x11/private_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace qv::test {
namespace {

// A recording killed with SIGKILL keeps its media up to the last fragment, and finishing the
// project turns them into regular files that play to within a second of the kill.
TEST(RecordingRecoveryTest, FinishesTheFilesOfARecordingKilledMidway) {
    PrivateXServer x(QSize(320, 240));
    PrivatePulseServer pulse;
    ASSERT_TRUE(x.isRunning() && pulse.isRunning());
    const auto displays = X11DisplayList::displays(x.displayName());
    ASSERT_TRUE(displays.hasValue());
    MovingWindow window(x.displayName(), QSize(80, 80), QColor(200, 40, 40));
    pulse.play(stereoTone(440, 0.5, 6));

    QProcess recorder;
    recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder.start(QStringLiteral(RECORDING_CRASH_CHILD), {x.displayName(), displays->first().id});
    ASSERT_TRUE(recorder.waitForReadyRead(15000)) << "the recording did not start";
    QElapsedTimer recording;
    recording.start();
    const QString directory = QString::fromLocal8Bit(recorder.readLine()).trimmed();
    ASSERT_TRUE(QFileInfo(directory).isDir()) << directory.toStdString();
    waitUntil([&] { return recording.elapsed() >= 3000; }, std::chrono::seconds(5));
    ::kill(pid_t(recorder.processId()), SIGKILL);
    const double killedAfter = double(recording.elapsed()) / 1000.0;
    ASSERT_TRUE(recorder.waitForFinished(5000));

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
        EXPECT_NEAR(info->duration, killedAfter, 1.0) << path.toStdString();
    }
    EXPECT_TRUE(readProjectInfo(directory).hasValue());
    // Finished files are left alone the next time.
    EXPECT_TRUE(finishUnfinishedRecording(directory).finished.isEmpty());
}

} // namespace
} // namespace qv::test

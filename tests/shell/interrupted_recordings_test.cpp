#include "shell/interrupted_recordings.h"

#include "killed_recording.h"
#include "project/video_config.h"
#include "shell/recent_files_manager.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

using test::writeKilledRecording;

QString urlPath(const RecentFile& entry) {
    return entry.url.toLocalFile();
}

// A recording that stopped itself on a full disk (its lock removed, its video unfinished) was
// opened and told of then: its video is finished now, but it is not offered as recovered.
TEST(InterruptedRecordingsTest, RecoveredProjectsComeFirstInTheRecentFiles) {
    QTemporaryDir projects;
    const QDir root(projects.path());
    const QString killed = root.filePath(QStringLiteral("Killed.qvrx"));
    const QString finished = root.filePath(QStringLiteral("Finished.qvrx"));
    const QString empty = root.filePath(QStringLiteral("Empty.qvrx"));
    const QString stopped = root.filePath(QStringLiteral("Stopped.qvrx"));
    for (const QString& folder : {killed, finished, empty, stopped})
        ASSERT_TRUE(QDir().mkpath(folder));
    writeKilledRecording(QDir(killed).filePath(RecordedFileName::screenVideo), 45, true);
    // Killed before its first sample: nothing to open.
    writeKilledRecording(QDir(empty).filePath(RecordedFileName::microphoneAudio), 0, false);
    writeKilledRecording(QDir(stopped).filePath(RecordedFileName::screenVideo), 45, true);
    ASSERT_TRUE(QFile::remove(QDir(stopped).filePath(recordingLockFileName)));
    QFile regular(QDir(finished).filePath(RecordedFileName::screenVideo));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();

    RecentFilesManager recents;
    recents.clear();
    recents.addRecentFile(finished);
    std::optional<RecoveryReport> report;
    finishInterruptedRecordings(projects.path(), recents, [&](const RecoveryReport& done) { report = done; });
    ASSERT_TRUE(test::waitUntil([&] { return report.has_value(); }, std::chrono::seconds(30)));

    EXPECT_EQ(report->interrupted, (QStringList{empty, killed}));
    EXPECT_EQ(report->finished, (QStringList{QDir(killed).filePath(RecordedFileName::screenVideo),
                                             QDir(stopped).filePath(RecordedFileName::screenVideo)}));
    EXPECT_EQ(recoveredProjects(*report), QStringList{killed});
    EXPECT_FALSE(QFileInfo::exists(QDir(killed).filePath(recordingLockFileName)));
    ASSERT_EQ(recents.recentFiles().size(), 2);
    EXPECT_EQ(urlPath(recents.recentFiles()[0]), killed);
    EXPECT_EQ(recents.recentFiles()[0].name, QStringLiteral("Killed"));
    EXPECT_EQ(urlPath(recents.recentFiles()[1]), finished);
    // The entry outlives this manager: the next launch's menu lists it.
    EXPECT_EQ(urlPath(RecentFilesManager().recentFiles().value(0)), killed);
}

TEST(InterruptedRecordingsTest, OnlyAFinishedScreenVideoOfAnInterruptedRecordingMakesAProjectOpenable) {
    const QString a = QStringLiteral("/p/A.qvrx");
    const QString b = QStringLiteral("/p/B.qvrx");
    struct Case {
        QStringList interrupted;
        QStringList finished;
        QStringList expected;
    };
    const Case cases[] = {
        {{a}, {}, {}},
        {{a}, {a + QLatin1Char('/') + RecordedFileName::microphoneAudio}, {}},
        {{a}, {a + QLatin1Char('/') + RecordedFileName::screenVideo, a + QLatin1Char('/') + RecordedFileName::systemAudio},
         {a}},
        {{a, b},
         {b + QLatin1Char('/') + RecordedFileName::screenVideo, a + QLatin1Char('/') + RecordedFileName::cameraVideo,
          a + QLatin1Char('/') + RecordedFileName::screenVideo},
         {b, a}},
        // Stopped by itself (a full disk): finished now, told of then.
        {{b}, {a + QLatin1Char('/') + RecordedFileName::screenVideo}, {}},
        {{}, {a + QLatin1Char('/') + RecordedFileName::screenVideo}, {}},
    };
    for (const Case& c : cases) {
        RecoveryReport report;
        report.interrupted = c.interrupted;
        report.finished = c.finished;
        EXPECT_EQ(recoveredProjects(report), c.expected) << c.finished.join(' ').toStdString();
    }
}

} // namespace
} // namespace qv

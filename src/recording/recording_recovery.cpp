#include "recording/recording_recovery.h"

#include "base/logging.h"
#include "platform/media/media_types.h"
#include "platform/media/recording_file_finisher.h"
#include "project/file_path_manager.h"
#include "project/input_event_files.h"
#include "project/video_config.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

namespace qv {
namespace {

const QStringList recordedMediaFiles{RecordedFileName::screenVideo, RecordedFileName::cameraVideo,
                                     RecordedFileName::microphoneAudio, RecordedFileName::systemAudio};

void append(RecoveryReport& into, const RecoveryReport& report) {
    into.interrupted += report.interrupted;
    into.finished += report.finished;
    into.eventFiles += report.eventFiles;
    into.removed += report.removed;
    into.failures += report.failures;
    into.busy += report.busy;
}

} // namespace

RecoveryReport finishUnfinishedRecording(const QString& projectDirectory) {
    RecoveryReport report;
    const QDir folder(projectDirectory);
    if (!folder.exists()) {
        report.failures.append(Error{QStringLiteral("RecordingRecovery"), 1, QStringLiteral("%1 does not exist").arg(projectDirectory)});
        return report;
    }
    // A stop removes the lock, even one that could not finish the files (a full disk): a lock
    // still there that nobody holds was left by a recording that ended without it.
    const bool lockLeft = QFile::exists(folder.filePath(recordingLockFileName));
    QLockFile lock(folder.filePath(recordingLockFileName));
    if (!lock.tryLock(0)) {
        report.busy.append(projectDirectory);
        return report;
    }
    if (lockLeft)
        report.interrupted.append(projectDirectory);
    for (const QString& name : recordedMediaFiles) {
        const QString path = folder.filePath(name);
        if (!QFile::exists(path) || !RecordingFileFinisher::isUnfinished(path))
            continue;
        const Status finished = RecordingFileFinisher::finish(path);
        if (finished) {
            QV_LOG_INFO("Finished the interrupted recording {}", path);
            report.finished.append(path);
        } else if (mediaErrorCode(finished.error()) == MediaErrorCode::nothingWritten && QFile::remove(path)) {
            QV_LOG_INFO("Removed the interrupted recording {}: it holds nothing", path);
            report.removed.append(path);
        } else {
            QV_LOG_ERROR("Cannot finish the interrupted recording {}: {}", path, finished.error().message);
            report.failures.append(finished.error());
        }
    }
    const Expected<QStringList> eventFiles = recoverInputEventFiles(projectDirectory);
    if (eventFiles) {
        for (const QString& path : *eventFiles)
            QV_LOG_INFO("Wrote the events of the interrupted recording into {}", path);
        report.eventFiles = *eventFiles;
    } else {
        QV_LOG_ERROR("Cannot write the events of the interrupted recording in {}: {}", projectDirectory,
                     eventFiles.error().message);
        report.failures.append(eventFiles.error());
    }
    lock.unlock(); // removes the lock file, a stale one included
    return report;
}

RecoveryReport finishUnfinishedRecordings(const QString& projectsDirectory) {
    RecoveryReport report;
    const QStringList projects = QDir(projectsDirectory)
                                     .entryList({QStringLiteral("*.") + projectPackageExtension}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& project : projects)
        append(report, finishUnfinishedRecording(QDir(projectsDirectory).filePath(project)));
    return report;
}

} // namespace qv

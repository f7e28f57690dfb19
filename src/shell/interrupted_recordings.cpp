#include "shell/interrupted_recordings.h"

#include "base/logging.h"
#include "base/main_thread.h"
#include "project/video_config.h"
#include "shell/recent_files_manager.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace qv {

QStringList recoveredProjects(const RecoveryReport& report) {
    QStringList projects;
    for (const QString& file : report.finished) {
        const QFileInfo info(file);
        if (info.fileName() == RecordedFileName::screenVideo && !projects.contains(info.absolutePath()))
            projects.append(info.absolutePath());
    }
    return projects;
}

void finishInterruptedRecordings(const QString& projectsDirectory, RecentFilesManager& recentFiles,
                                 std::function<void(const RecoveryReport&)> done) {
    QPointer<RecentFilesManager> recents(&recentFiles);
    QThreadPool::globalInstance()->start([projectsDirectory, recents, done = std::move(done)] {
        const RecoveryReport report = finishUnfinishedRecordings(projectsDirectory);
        for (const QString& file : report.finished)
            QV_LOG_INFO("Finished the media of an interrupted recording: {}", file);
        for (const Error& failure : report.failures)
            QV_LOG_ERROR("Could not finish an interrupted recording: {}", failure.message);
        runOnMainThread([report, recents, done] {
            if (recents) {
                for (const QString& project : recoveredProjects(report))
                    recents->addRecentFile(project);
            }
            if (done)
                done(report);
        });
    });
}

} // namespace qv

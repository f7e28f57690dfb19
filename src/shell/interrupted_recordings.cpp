#include "shell/interrupted_recordings.h"

#include "base/logging.h"
#include "base/main_thread.h"
#include "project/localized_text.h"
#include "project/video_config.h"
#include "shell/project_opener.h"
#include "shell/recent_files_manager.h"
#include "shell/window_manager.h"
#include "ui/common/plain_text.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

namespace qv {

QStringList recoveredProjects(const RecoveryReport& report) {
    QStringList interrupted;
    for (const QString& project : report.interrupted)
        interrupted.append(QDir(project).absolutePath());
    QStringList projects;
    for (const QString& file : report.finished) {
        const QFileInfo info(file);
        // A recording that stopped itself was opened and told of then, its files finished later.
        if (info.fileName() == RecordedFileName::screenVideo && interrupted.contains(info.absolutePath()) &&
            !projects.contains(info.absolutePath()))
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

QMessageBox* showRecoveredRecordingsNotice(const QStringList& projects) {
    if (projects.isEmpty())
        return nullptr;
    QStringList names;
    for (const QString& project : projects)
        names.append(QFileInfo(QDir::cleanPath(project)).completeBaseName());
    const QString message =
        projects.size() == 1 ? localizedText("recording_recovered_message").arg(names.first())
                             : localizedText("recordings_recovered_message").arg(names.join(QStringLiteral(", ")));
    auto* notice = new QMessageBox(QMessageBox::Information, localizedText("recording_recovered_title"), message,
                                   QMessageBox::NoButton);
    notice->setObjectName(QStringLiteral("recoveredRecordingsNotice"));
    showPlainTexts(*notice);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* open = notice->addButton(localizedText("open_recovered_recording"), QMessageBox::AcceptRole);
    open->setObjectName(QStringLiteral("openRecoveredButton"));
    notice->addButton(localizedText("ok"), QMessageBox::RejectRole);
    notice->setDefaultButton(open);
    QObject::connect(open, &QPushButton::clicked, notice, [projects] {
        for (const QString& project : projects)
            openProjectLocation(project, QStringLiteral("Failed to open a recovered recording: "));
    });
    // In front of the launcher, which floats.
    WindowManager::shared().showInFront(notice);
    return notice;
}

} // namespace qv

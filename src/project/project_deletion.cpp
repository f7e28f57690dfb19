#include "project/project_deletion.h"

#include "base/notification_center.h"
#include "project/file_operations.h"
#include "project/localized_text.h"
#include "project/project_logger.h"

#include <QDeadlineTimer>
#include <QPromise>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {
namespace {

// Lets the closed log's last writes settle; checked often so a cancel ends it at once.
bool waitUnlessCanceled(QPromise<Status>& promise, std::chrono::milliseconds delay) {
    const QDeadlineTimer deadline(delay);
    while (!deadline.hasExpired()) {
        if (promise.isCanceled())
            return false;
        QThread::msleep(5);
    }
    return !promise.isCanceled();
}

// The project's folder leaves its place in one step, so a removal that stops half-way never
// leaves a project without its cursor images or its log where the user would open it again.
Status removeWhole(const QString& projectDirectory) {
    const Expected<QString> aside = moveAside(projectDirectory);
    if (!aside) {
        return Error{ProjectDeletionError::domain, ProjectDeletionError::kept,
                     QStringLiteral("Kept the project in %1: %2").arg(projectDirectory, aside.error().message),
                     aside.error().systemReason, projectDirectory};
    }
    if (const Status removed = removeDirectoryRecursively(*aside); !removed) {
        return Error{ProjectDeletionError::domain, ProjectDeletionError::leftOver,
                     QStringLiteral("The rest of the project is left in %1: %2").arg(*aside, removed.error().message),
                     removed.error().systemReason, *aside};
    }
    return {};
}

void runDeletion(QPromise<Status>& promise, const QString& projectDirectory, bool deleteWorkingDirectory,
                 const DeletionProgress& progress) {
    const auto report = [&](double fraction, const char* key) {
        if (progress)
            progress(fraction, localizedText(key));
    };
    report(0.05, "preparing_deletion");
    ProjectLogger::shared().closeLogger(projectDirectory);
    if (!waitUnlessCanceled(promise, std::chrono::milliseconds(100)))
        return;
    report(0.2, "cleanup_logger");
    if (deleteWorkingDirectory && pathExists(projectDirectory)) {
        report(0.45, "deleting_working_directory");
        if (const Status removed = removeWhole(projectDirectory); !removed) {
            if (ProjectDeletionError::leftItsPlace(removed.error()))
                NotificationCenter::defaultCenter().post(NotificationName::projectFolderRemoved, projectDirectory);
            promise.addResult(removed);
            return;
        }
    }
    if (deleteWorkingDirectory)
        NotificationCenter::defaultCenter().post(NotificationName::projectFolderRemoved, projectDirectory);
    report(0.6, "deleting_working_directory");
    report(0.95, "cleanup_and_close");
    report(1.0, "deletion_completed");
    promise.addResult(Status{});
}

} // namespace

QFuture<Status> deleteProject(const QString& projectDirectory, bool deleteWorkingDirectory, DeletionProgress progress) {
    return QtConcurrent::run(runDeletion, projectDirectory, deleteWorkingDirectory, std::move(progress));
}

} // namespace qv

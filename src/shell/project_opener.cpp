#include "shell/project_opener.h"

#include "base/logging.h"
#include "base/main_thread.h"
#include "project/localized_text.h"
#include "project/project_manager.h"
#include "shell/recent_files_manager.h"
#include "shell/window_manager.h"
#include "ui/common/plain_text.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QThreadPool>

namespace qv {
namespace {

// What the user reads of the failure, by its kind; the English message is in the log.
const char* openFailureKey(const Error& error) {
    if (error.domain != QLatin1String("ProjectManager"))
        return "failure_reason_unknown";
    switch (ProjectOpenError(error.code)) {
    case ProjectOpenError::notFound: return "project_open_reason_not_found";
    case ProjectOpenError::notConverted: return "project_open_reason_not_converted";
    case ProjectOpenError::unreadable: return "project_open_reason_unreadable";
    case ProjectOpenError::damaged: return "project_open_reason_damaged";
    }
    return "failure_reason_unknown";
}

} // namespace

void openProjectLocation(const QString& location, const QString& logPrefix) {
    QThreadPool::globalInstance()->start([location, logPrefix] {
        Expected<OpenedProject> opened = ProjectManager::openProject(location);
        runOnMainThread([location, logPrefix, opened = std::move(opened)] {
            if (!opened) {
                QV_LOG_ERROR("{}{}", logPrefix.toStdString(), opened.error().description().toStdString());
                showProjectOpenFailure(location, opened.error());
                return;
            }
            WindowManager::shared().openProjectWindow(opened->directory, location);
            RecentFilesManager::shared().addRecentFile(opened->directory);
        });
    });
}

void showProjectOpenFailure(const QString& location, const Error& error) {
    const QString name = QFileInfo(QDir::cleanPath(location)).fileName();
    auto* alert = new QMessageBox(QMessageBox::Critical, localizedText("file_open_error_title"),
                                  localizedText("file_open_error_message").arg(name), QMessageBox::NoButton);
    alert->setInformativeText(localizedText(openFailureKey(error)));
    showPlainTexts(*alert);
    alert->addButton(localizedText("ok"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(QStringLiteral("projectOpenFailure"));
    // In front of the launcher, which floats, and of other applications' windows.
    alert->setWindowFlag(Qt::WindowStaysOnTopHint);
    WindowManager::shared().showInFront(alert);
}

} // namespace qv

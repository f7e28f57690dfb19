#include "shell/project_opener.h"

#include "base/logging.h"
#include "base/main_thread.h"
#include "project/project_manager.h"
#include "shell/recent_files_manager.h"
#include "shell/window_manager.h"

#include <QThreadPool>

namespace qv {

void openProjectLocation(const QString& location, const QString& logPrefix, std::function<void(const Error&)> onFailure) {
    QThreadPool::globalInstance()->start([location, logPrefix, onFailure = std::move(onFailure)] {
        Expected<OpenedProject> opened = ProjectManager::openProject(location);
        runOnMainThread([location, logPrefix, onFailure, opened = std::move(opened)] {
            if (!opened) {
                QV_LOG_ERROR("{}{}", logPrefix.toStdString(), opened.error().description().toStdString());
                if (onFailure)
                    onFailure(opened.error());
                return;
            }
            WindowManager::shared().openProjectWindow(opened->directory, location);
            RecentFilesManager::shared().addRecentFile(opened->directory);
        });
    });
}

} // namespace qv

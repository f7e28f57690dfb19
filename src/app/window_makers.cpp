#include "app/window_makers.h"

#include "library/background_manager.h"
#include "platform/gl/egl_context.h"
#include "library/watermark_manager.h"
#include "project/project_manager.h"
#include "shell/update_controller.h"
#include "shell/window_manager.h"
#include "ui/account/account_window_steps.h"
#include "ui/editor/editor_window.h"
#include "ui/library/scene_library_adapters.h"
#include "ui/recorder/camera_preview_panel.h"
#include "ui/recorder/launcher_view_model.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/permission_window.h"
#include "ui/recorder/recording_alerts.h"
#include "ui/recorder/update_notification_window.h"

#include <QThreadPool>

namespace qv {
namespace {

// The launcher asks the shell's update controller; it learns of updates found by any check.
LauncherViewModel::UpdateService launcherUpdateService() {
    UpdateController& updates = UpdateController::shared();
    LauncherViewModel::UpdateService service;
    service.isUpdateAvailable = [&updates] { return updates.isUpdateAvailable(); };
    service.checkInBackground = [&updates](std::function<void()> done) {
        updates.checkForUpdatesInBackground([done = std::move(done)](const UpdateCheckOutcome&) { done(); });
    };
    service.checkForUpdates = [&updates](std::function<void()> done) {
        updates.checkForUpdates([done = std::move(done)](const UpdateCheckOutcome&) { done(); });
    };
    service.placeOnDisplay = [&updates](const QString& displayId) {
        updates.setDisplayID(displayId);
        updates.moveToCenter(displayId);
    };
    service.observeAvailability = [&updates](QObject* context, std::function<void()> changed) {
        return QObject::connect(&updates, &UpdateController::isUpdateAvailableChanged, context,
                                [changed = std::move(changed)](bool) { changed(); });
    };
    return service;
}

} // namespace

void installWindowMakers(WindowManager& windows) {
    // Projects copy the library images they use and restore them when opened elsewhere.
    BackgroundManager& backgrounds = BackgroundManager::shared();
    WatermarkManager& watermarks = WatermarkManager::shared();
    ProjectManager::shared().setImageLibraries(&watermarks, &backgrounds);
    EditorWindow::setDefaultSceneEnvironment(librarySceneEnvironment(backgrounds, watermarks));

    // Language tables, the signed-in user, the settings and sign-in windows.
    installSettingsAndAccount();

    LauncherViewModel::setUpdateService(launcherUpdateService());
    RecordingAlerts::install();
    windows.setLauncherMaker(&makeLauncherWindow);
    windows.setPermissionMaker(&makePermissionWindow);
    windows.setCameraPreviewMaker([] { return new CameraPreviewPanel; });
    UpdateController::shared().userDriver().setWindowMaker([] { return new UpdateNotificationWindow; });
    windows.setProjectWindowMaker(&EditorWindow::make);
    // The editor's preview draws with OpenGL: its driver loads now, while the launcher is up,
    // not while an editor opens.
    QThreadPool::globalInstance()->start([] { EglContext::loadDriver(); });
}

} // namespace qv

#include "ui/account/account_window_steps.h"

#include "account/settings_view_model.h"
#include "account/sign_in_completion.h"
#include "recording/permission_manager.h"
#include "shell/window_manager.h"

namespace qv {

void finishSignIn(bool screenRecordingGranted, bool accessibilityGranted) {
    WindowManager& windows = WindowManager::shared();
    windows.closeWindow(QStringLiteral("login"));
    if (screenRecordingGranted && accessibilityGranted) windows.showMainWindow();
    else windows.showPermissionWindow();
}

void installAccountWindowSteps() {
    QObject::connect(&SignInCompletion::shared(), &SignInCompletion::completed, &WindowManager::shared(), [] {
        const PermissionManager& permissions = PermissionManager::shared();
        finishSignIn(permissions.screenRecordingGranted(), permissions.accessibilityGranted());
    }, Qt::QueuedConnection);
    QObject::connect(&SettingsViewModel::shared(), &SettingsViewModel::signOutWindowsRequested,
                     &WindowManager::shared(), [] {
        WindowManager& windows = WindowManager::shared();
        windows.closeWindow(QStringLiteral("settings"));
        windows.closeWindow(QStringLiteral("main"));
        windows.showLoginWindow();
    });
}

} // namespace qv

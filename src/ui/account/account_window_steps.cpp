#include "ui/account/account_window_steps.h"

#include "account/auth_service.h"
#include "account/settings_view_model.h"
#include "account/sign_in_completion.h"
#include "account/user_manager.h"
#include "project/app_language.h"
#include "ui/account/login_window.h"
#include "ui/settings/settings_window.h"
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

void installSettingsAndAccount() {
    LanguageManager::shared();
    AuthService::shared().checkRestoredSignIn();
    installAccountWindowSteps();
    WindowManager& windows = WindowManager::shared();
    windows.setSettingsMaker([](const std::optional<QString>& page) { return new SettingsWindow(page); });
    windows.setLoginMaker([] { return new LoginWindow; });
}

} // namespace qv

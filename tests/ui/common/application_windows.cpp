#include "application_windows.h"

#include "shell/window_manager.h"
#include "ui/editor/editor_window.h"
#include "ui/recorder/launcher_window.h"
#include "ui/settings/settings_window.h"

#include <QTest>

namespace qv::test {

void installApplicationWindows() {
    WindowRegistry::setShared(&WindowManager::shared());
    WindowManager::shared().setLauncherMaker(&makeLauncherWindow);
    WindowManager::shared().setSettingsMaker([](const std::optional<QString>& page) { return new SettingsWindow(page); });
    WindowManager::shared().setProjectWindowMaker(&EditorWindow::make);
}

void closeApplicationWindows() {
    WindowManager& windows = WindowManager::shared();
    for (const QString& identifier : windows.identifiers())
        windows.closeWindow(identifier);
    QTest::qWait(100);
}

} // namespace qv::test

#include "recorder_windows.h"

#include "shell/window_manager.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/recording_control_bar.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qv::test {

void installRecorderWindows(QStringList& openedProjects) {
    WindowRegistry::setShared(&WindowManager::shared());
    WindowManager::shared().setLauncherMaker(makeLauncherWindow);
    WindowManager::shared().setProjectWindowMaker(
        [&openedProjects](const QString& directory, const std::optional<QString>&, const QString&) {
            openedProjects << directory;
            auto* editor = new QWidget;
            editor->setAttribute(Qt::WA_DeleteOnClose);
            return editor;
        });
}

void closeRegisteredWindows() {
    WindowManager& windows = WindowManager::shared();
    for (const QString& id : windows.identifiers())
        windows.closeWindow(id);
    QTest::qWait(100);
}

LauncherWindow* openLauncher() {
    WindowManager::shared().showMainWindow();
    auto* launcher = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
    if (!launcher)
        return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(launcher));
    EXPECT_TRUE(QTest::qWaitFor([&] { return launcher->mainButton()->isEnabled(); }, 10000));
    return launcher;
}

RecordingControlBar* recordingControlBar() {
    return qobject_cast<RecordingControlBar*>(WindowManager::shared().window(WindowRegistry::recordingControlBar));
}

} // namespace qv::test

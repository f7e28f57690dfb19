#include "recorder_windows.h"

#include "shell/window_manager.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/recording_control_bar.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

bool showAsDesktop(QWidget& window) {
    const auto id = xcb_window_t(window.winId());
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        const auto atom = [connection](const char* name) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
            const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return value;
        };
        const xcb_atom_t desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                            &desktop);
    }
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

RecordingControlBar* recordingControlBar() {
    return qobject_cast<RecordingControlBar*>(WindowManager::shared().window(WindowRegistry::recordingControlBar));
}

} // namespace qv::test

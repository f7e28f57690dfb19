#include "recorder_windows.h"

#include "shell/update_controller.h"
#include "shell/window_manager.h"
#include "support/test_support.h"
#include "support/x11_stacking.h"
#include "ui/recorder/camera_preview_panel.h"
#include "ui/recorder/launcher_panels.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/permission_window.h"
#include "ui/recorder/recording_control_bar.h"
#include "ui/recorder/update_notification_window.h"

#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace qv::test {

void installRecorderWindows(QStringList& openedProjects) {
    WindowRegistry::setShared(&WindowManager::shared());
    WindowManager::shared().setLauncherMaker(makeLauncherWindow);
    WindowManager::shared().setPermissionMaker(makePermissionWindow);
    WindowManager::shared().setCameraPreviewMaker([] { return new CameraPreviewPanel; });
    UpdateController::shared().userDriver().setWindowMaker([] { return new UpdateNotificationWindow; });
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

void keepInRecordings(QWidget& window) {
    WindowManager::shared().registerWindow(&window,
                                           QStringLiteral("test.") + QString::number(quintptr(&window), 16));
}

LauncherWindow* openLauncher() {
    WindowManager::shared().showMainWindow();
    auto* launcher = qobject_cast<LauncherWindow*>(WindowManager::shared().window(WindowRegistry::mainWindow));
    if (!launcher)
        return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(launcher));
    // Just after a recording it shows it completed for a moment, when a click starts nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return launcher->mainButton()->isEnabled() && launcher->model().recordingState() != RecordingUIState::completed;
    }, test::milliseconds(test::busyMachineTimeout)));
    expectKeyboardOnMainAction(*launcher);
    return launcher;
}

void expectKeyboardOnMainAction(LauncherWindow& launcher) {
    const auto expected = [&]() -> QWidget* {
        if (launcher.mainButton()->content().textKey == QStringLiteral("recording_in_progress"))
            return launcher.panels()->resolutionMenu();
        return launcher.mainButton()->isEnabled() ? launcher.mainButton() : nullptr;
    };
    // The window's focus, which it takes when it becomes active.
    const bool placed = QTest::qWaitFor([&] { return expected() && launcher.focusWidget() == expected(); },
                                        test::milliseconds(test::busyMachineTimeout));
    QWidget* focused = launcher.focusWidget();
    EXPECT_TRUE(placed) << "the keyboard starts on " << (focused ? focused->metaObject()->className() : "nothing") << " "
                        << (focused ? focused->accessibleName().toStdString() : std::string());
}

namespace {

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool showAsDesktop(QWidget& window) {
    const auto id = xcb_window_t(window.winId());
    if (xcb_connection_t* x11 = connection()) {
        const xcb_atom_t desktop = internAtom(x11, "_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(x11, XCB_PROP_MODE_REPLACE, id, internAtom(x11, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                            &desktop);
    }
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

double shownDifference(QWidget& window, int inset) {
    QScreen* screen = window.screen();
    const QImage shown = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage own = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = shown.devicePixelRatio();
    const QPoint place = window.mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    const QRect inside = window.rect().adjusted(inset, inset, -inset, -inset);
    double sum = 0;
    qint64 count = 0;
    for (int y = int(inside.top() * ratio); y < int((inside.bottom() + 1) * ratio); ++y)
        for (int x = int(inside.left() * ratio); x < int((inside.right() + 1) * ratio); ++x) {
            const QPoint there(int(place.x() * ratio) + x, int(place.y() * ratio) + y);
            if (!shown.rect().contains(there) || !own.rect().contains(x, y))
                return 255;
            const QRgb a = shown.pixel(there), b = own.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            count += 3;
        }
    return count ? sum / double(count) : 255;
}

RecordingControlBar* recordingControlBar() {
    return qobject_cast<RecordingControlBar*>(WindowManager::shared().window(WindowRegistry::recordingControlBar));
}

} // namespace qv::test

#include "shell/application_delegate.h"

#include "base/logging.h"
#include "base/settings_keys.h"
#include "recording/permission_manager.h"
#include "recording/record_engine.h"
#include "recording/sc_context.h"
#include "shell/global_shortcuts.h"
#include "shell/menu_manager.h"
#include "shell/project_opener.h"
#include "shell/single_instance.h"
#include "shell/time_updater.h"
#include "shell/window_manager.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

namespace qv {

RecordingControls RecordingControls::engine() {
    return RecordingControls{
        [] { return SCContext::stream() != nullptr; },
        [] {
            if (InputTracking* tracker = RecordEngine::shared().mouseTracker())
                tracker->triggerSyntheticMouseEvent();
        },
        [] { RecordEngine::shared().stopRecording(); },
        [] { RecordEngine::shared().cancelRecording(); },
        [] { RecordEngine::shared().togglePause(); },
    };
}

ApplicationDelegate::ApplicationDelegate(PermissionManager& permissions, QObject* parent)
    : QObject(parent), m_permissions(permissions) {}

void ApplicationDelegate::applicationWillFinishLaunching() {
    GlobalShortcuts& shortcuts = GlobalShortcuts::shared();
    connect(&shortcuts, &GlobalShortcuts::activated, this, &ApplicationDelegate::handleGlobalShortcut,
            Qt::UniqueConnection);
    for (const Error& failure : shortcuts.grabStoredShortcuts())
        QV_LOG_WARNING("A global shortcut is unavailable: {}", failure.message.toStdString());
}

void ApplicationDelegate::applicationDidFinishLaunching() {
    TimeUpdater::shared().start();
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyLightAppearance(*application);
    UserDefaults::registerLaunchDefaults();

    MenuManager& menus = MenuManager::shared();
    if (!menus.isInitialized()) {
        menus.setQuitHandler([this] { requestQuit(); });
        menus.setupMainMenu();
        menus.setupStatusBarIcon();
        menus.setInitialized();
    }

    if (!m_isOpenedFromFile)
        QTimer::singleShot(0, this, &ApplicationDelegate::showMainOrPermissionWindow);
    m_isOpenedFromFile = false;
}

void ApplicationDelegate::openFile(const QString& path) {
    m_isOpenedFromFile = true;
    const QString location = QFileInfo(path).absoluteFilePath();
    QTimer::singleShot(0, this, [location] { openProjectLocation(location, QStringLiteral("Failed to open qvrx file: ")); });
}

void ApplicationDelegate::reopen() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isWindow() && window->isVisible() && !window->isMinimized()) {
            window->raise();
            window->activateWindow();
            return;
        }
    }
    QTimer::singleShot(0, this, &ApplicationDelegate::showMainOrPermissionWindow);
}

void ApplicationDelegate::showMainOrPermissionWindow() {
    if (m_permissions.screenRecordingGranted() && m_permissions.accessibilityGranted())
        WindowManager::shared().showMainWindow();
    else
        WindowManager::shared().showPermissionWindow();
}

bool ApplicationDelegate::requestQuit() {
    if (m_terminated)
        return true;
    // Editors with unsaved changes ask here; one that refuses keeps the application running.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        application->closeAllWindows();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isWindow() && window->isVisible() && !window->windowFlags().testFlag(Qt::Tool)) {
                QV_LOG_INFO("Quitting cancelled: a window stayed open");
                return false;
            }
        }
    }
    applicationWillTerminate();
    QCoreApplication::quit();
    return true;
}

bool ApplicationDelegate::relaunch() {
    if (!requestQuit())
        return false;
    if (m_singleInstance) {
        delete m_singleInstance; // the new process must not hand itself back to this one
        m_singleInstance = nullptr;
    }
    // Our own executable with an argument list: no shell reads the path.
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
        QV_LOG_ERROR("Could not start Quorvex again from {}", QCoreApplication::applicationFilePath().toStdString());
    return true;
}

void ApplicationDelegate::applicationWillTerminate() {
    if (m_terminated)
        return;
    m_terminated = true;
    TimeUpdater::shared().stop();
    if (m_controls.isCapturing && m_controls.isCapturing()) {
        // Waits so the recording's files are finished and playable; what does not finish in time
        // is finished at the next start.
        if (!RecordEngine::shared().finishForTermination(terminationTimeout))
            QV_LOG_WARNING("The recording was not finished before quitting; it is finished at the next start");
    }
}

void ApplicationDelegate::handleGlobalShortcut(const QString& name) {
    if (!m_controls.isCapturing || !m_controls.isCapturing())
        return;
    if (m_controls.triggerSyntheticMouseEvent)
        m_controls.triggerSyntheticMouseEvent();
    if (name == GlobalShortcuts::stop)
        QTimer::singleShot(0, this, [this] { m_controls.stop(); });
    else if (name == GlobalShortcuts::cancel)
        QTimer::singleShot(0, this, [this] { m_controls.cancel(); });
    else if (name == GlobalShortcuts::pauseResume)
        m_controls.togglePause();
}

void ApplicationDelegate::applyLightAppearance(QApplication& application) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        application.setStyle(fusion);
        // Fusion's own palette is the light one, whatever the desktop's colour scheme.
        application.setPalette(fusion->standardPalette());
    }
}

} // namespace qv

#include "recording/permission_manager.h"

#include "base/logging.h"
#include "base/main_thread.h"
#include "recording/window_registry.h"

#include <QCoreApplication>
#include <QPointer>

namespace qv {

PermissionManager& PermissionManager::shared() {
    static PermissionManager* manager =
        new PermissionManager([] { return X11Capabilities::probe(); }, std::chrono::seconds(1), QCoreApplication::instance());
    return *manager;
}

PermissionManager::PermissionManager(Probe probe, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_probe(std::move(probe)) {
    m_permissionCheckTimer.setInterval(interval);
    connect(&m_permissionCheckTimer, &QTimer::timeout, this, &PermissionManager::checkPermissions);
    m_permissionCheckTimer.start();
    checkPermissions();
}

void PermissionManager::checkPermissions() {
    const X11Capabilities capabilities = m_probe();
    setAccessibilityGranted(capabilities.accessibilityGranted());
    setScreenRecordingGranted(capabilities.screenRecordingGranted());
    setInputMonitoringGranted(capabilities.xinput2);
    if (!m_screenRecordingGranted || !m_accessibilityGranted)
        return;
    // What an X server offers stays while it runs: each poll would only open another connection.
    m_permissionCheckTimer.stop();
    runOnMainThread([self = QPointer<PermissionManager>(this)] {
        WindowRegistry* windows = WindowRegistry::shared();
        if (!self || !windows || !windows->isWindowVisible(WindowRegistry::permissionWindow))
            return;
        windows->closeWindow(WindowRegistry::permissionWindow);
        windows->showMainWindow();
    });
}

void PermissionManager::requestAccessibilityPermission() {
    if (m_probe().accessibilityGranted())
        setAccessibilityGranted(true);
    else
        QV_LOG_ERROR("Accessibility permissions are not granted");
}

void PermissionManager::requestScreenRecordingPermission() {
    setScreenRecordingGranted(m_probe().screenRecordingGranted());
}

void PermissionManager::setAccessibilityGranted(bool granted) {
    if (m_accessibilityGranted == granted)
        return;
    m_accessibilityGranted = granted;
    emit accessibilityGrantedChanged(granted);
}

void PermissionManager::setScreenRecordingGranted(bool granted) {
    if (m_screenRecordingGranted == granted)
        return;
    m_screenRecordingGranted = granted;
    emit screenRecordingGrantedChanged(granted);
}

void PermissionManager::setInputMonitoringGranted(bool granted) {
    if (m_inputMonitoringGranted == granted)
        return;
    m_inputMonitoringGranted = granted;
    emit inputMonitoringGrantedChanged(granted);
}

} // namespace qv

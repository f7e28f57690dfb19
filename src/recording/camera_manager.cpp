#include "recording/camera_manager.h"

#include "base/logging.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "platform/camera/v4l2_camera_list.h"
#include "recording/device_list_difference.h"

#include <QTimer>

namespace qv {
CameraManager& CameraManager::shared() {
    static CameraManager* const manager = new CameraManager([] { return V4l2CameraList::cameras(); });
    return *manager;
}

CameraManager::CameraManager(CameraLister listCameras, QObject* parent)
    : QObject(parent), m_listCameras(std::move(listCameras)) {
    connect(&m_monitor, &CameraDeviceMonitor::devicesChanged, this, &CameraManager::refreshCameras);
    if (const Status started = m_monitor.start(); !started)
        QV_LOG_WARNING("Cameras plugged in or out are not noticed: {}", started.error().message);
    refreshCameras();
    loadSettings();
}

CameraManager::~CameraManager() = default;

void CameraManager::selectCamera(const std::optional<CameraDevice>& camera) {
    emit cameraPreviewShouldClose();
    m_selectedCamera = camera;
    m_isCameraEnabled = camera.has_value();
    if (camera)
        QTimer::singleShot(100, this, [this, device = *camera] { emit cameraPreviewShouldOpen(device); });
    saveSettings();
    postCameraDidChange();
}

void CameraManager::refreshCameras() {
    const QList<CameraDevice> previous = m_availableCameras;
    m_availableCameras = m_listCameras();
    const QList<CameraDevice> added = devicesWithout(m_availableCameras, previous);
    const QList<CameraDevice> removed = devicesWithout(previous, m_availableCameras);
    if (added.isEmpty() && removed.isEmpty())
        return;
    postCameraDevicesDidChange(added, removed);
    if (m_selectedCamera && removed.contains(*m_selectedCamera)) {
        QMetaObject::invokeMethod(this, [this] {
            emit cameraPreviewShouldClose();
            m_selectedCamera.reset();
            m_isCameraEnabled = false;
            saveSettings();
            postCameraDidChange();
        }, Qt::QueuedConnection);
    }
}

void CameraManager::saveSettings() const {
    if (m_selectedCamera)
        UserDefaults::setValue(CameraSettingsKey::selectedCameraID, m_selectedCamera->id);
    else
        UserDefaults::removeValue(CameraSettingsKey::selectedCameraID);
    UserDefaults::setValue(CameraSettingsKey::isCameraEnabled, m_isCameraEnabled);
}

void CameraManager::loadSettings() {
    const bool storedEnabled = UserDefaults::value(CameraSettingsKey::isCameraEnabled).toString() == QLatin1String("true");
    const QVariant storedId = UserDefaults::value(CameraSettingsKey::selectedCameraID);
    m_selectedCamera.reset();
    if (storedId.isValid())
        for (const CameraDevice& camera : m_availableCameras)
            if (camera.id == storedId.toString()) {
                m_selectedCamera = camera;
                break;
            }
    m_isCameraEnabled = m_selectedCamera && storedEnabled;
}

void CameraManager::postCameraDidChange() {
    NotificationCenter::defaultCenter().post(
        NotificationName::cameraDidChange, QVariant::fromValue(static_cast<QObject*>(this)),
        {{QStringLiteral("camera"), m_selectedCamera ? QVariant::fromValue(*m_selectedCamera) : QVariant()},
         {QStringLiteral("isEnabled"), m_isCameraEnabled}});
}

void CameraManager::postCameraDevicesDidChange(const QList<CameraDevice>& added, const QList<CameraDevice>& removed) {
    NotificationCenter::defaultCenter().post(NotificationName::cameraDevicesDidChange,
                                             QVariant::fromValue(static_cast<QObject*>(this)),
                                             {{QStringLiteral("availableDevices"), QVariant::fromValue(m_availableCameras)},
                                              {QStringLiteral("addedDevices"), QVariant::fromValue(added)},
                                              {QStringLiteral("removedDevices"), QVariant::fromValue(removed)}});
}

} // namespace qv

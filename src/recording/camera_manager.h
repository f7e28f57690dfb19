#pragma once

#include "platform/camera/camera_device.h"
#include "platform/camera/camera_device_monitor.h"

#include <QList>
#include <QMetaType>
#include <QObject>

#include <functional>
#include <optional>

namespace qv {

// The settings of the camera choice.
namespace CameraSettingsKey {
inline const QString selectedCameraID = QStringLiteral("selectedCameraID");
inline const QString isCameraEnabled = QStringLiteral("isCameraEnabled");
} // namespace CameraSettingsKey

// The cameras of the machine, the user's chosen camera and whether it is recorded: remembered
// across launches ("selectedCameraID", "isCameraEnabled"), kept in step with cameras being
// plugged in and out (udev), and announced with "CameraDidChange" and "CameraDevicesDidChange".
// It asks the shell to close and reopen the floating camera preview through its two signals.
// Lives on the main thread. The camera is on only with a chosen camera.
class CameraManager : public QObject {
    Q_OBJECT

public:
    using CameraLister = std::function<QList<CameraDevice>()>;

    static CameraManager& shared();
    // Lists the cameras (announcing them all as added), then restores the stored choice.
    explicit CameraManager(CameraLister listCameras, QObject* parent = nullptr);
    ~CameraManager() override;

    std::optional<CameraDevice> selectedCamera() const { return m_selectedCamera; }
    bool isCameraEnabled() const { return m_isCameraEnabled; }
    QList<CameraDevice> availableCameras() const { return m_availableCameras; }

    // Chooses a camera and switches it on; none switches it off. The preview closes and, for a
    // camera, opens again on it a tenth of a second later.
    void selectCamera(const std::optional<CameraDevice>& camera);
    // Lists the cameras anew; announces what came and went, and switches the camera off when
    // the chosen one went.
    void refreshCameras();

    void saveSettings() const;
    void loadSettings();

signals:
    void cameraPreviewShouldClose();
    void cameraPreviewShouldOpen(const qv::CameraDevice& camera);

private:
    void postCameraDidChange();
    void postCameraDevicesDidChange(const QList<CameraDevice>& added, const QList<CameraDevice>& removed);

    CameraLister m_listCameras;
    CameraDeviceMonitor m_monitor;
    std::optional<CameraDevice> m_selectedCamera;
    bool m_isCameraEnabled = false;
    QList<CameraDevice> m_availableCameras;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::CameraDevice)

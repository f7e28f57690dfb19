#include "base/logging.h"
#include "base/settings_keys.h"
#include "platform/camera/shared_camera_capture.h"
#include "recording/camera_manager.h"
#include "shell/camera_preview.h"
#include "shell/window_manager.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv {

namespace {

constexpr int panelInset = 20;

} // namespace

quint32 WindowManager::displayNumber(const QString& displayId) {
    // FNV-1a: stable across runs, unlike qHash.
    quint32 hash = 2166136261u;
    for (const char byte : displayId.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

std::optional<QPoint> WindowManager::savedCameraWindowPosition(const QString& displayId) const {
    const quint32 number = displayNumber(displayId);
    for (const CameraWindowPosition& position : SettingsKeys::cameraWindowMemory.read().positions) {
        if (position.displayID == number)
            return QPoint(qRound(position.x), qRound(position.y));
    }
    return std::nullopt;
}

bool WindowManager::isPositionVisible(const QPoint& topLeft, const QRect& visibleArea) {
    const QSize size = CameraPreview::panelSize;
    const int strip = 50;
    const QRectF visible(visibleArea); // exclusive right and bottom edges
    return topLeft.x() + strip <= visible.right() && topLeft.y() + strip <= visible.bottom() &&
           visible.left() <= topLeft.x() + size.width() - strip && visible.top() <= topLeft.y() + size.height() - strip;
}

void WindowManager::saveCameraWindowPosition(QWidget* widget) {
    const auto* panel = dynamic_cast<const CameraPreview*>(widget);
    if (!panel || !widget->screen())
        return;
    const quint32 number = displayNumber(widget->screen()->name());
    const QPoint origin = panel->panelPosition();
    CameraWindowMemory memory = SettingsKeys::cameraWindowMemory.read();
    memory.positions.removeIf([number](const CameraWindowPosition& position) { return position.displayID == number; });
    memory.positions.append(CameraWindowPosition{number, double(origin.x()), double(origin.y())});
    memory.lastDisplayID = number;
    SettingsKeys::cameraWindowMemory.write(memory);
}

void WindowManager::placeCameraPreview(const std::optional<QString>& displayId) {
    QWidget* widget = window(cameraPreview);
    auto* panel = dynamic_cast<CameraPreview*>(widget);
    QScreen* screen = screenOfDisplay(displayId);
    if (!panel || !screen)
        return;
    const QRect visible = screen->availableGeometry();
    std::optional<QPoint> origin = savedCameraWindowPosition(screen->name());
    if (!origin || !isPositionVisible(*origin, visible))
        origin = QPoint(visible.left() + panelInset,
                        visible.top() + visible.height() - panelInset - CameraPreview::panelSize.height());
    panel->movePanel(*origin);
    widget->update();
}

void WindowManager::showCameraPreview(const CameraDevice& device, const std::optional<QString>& displayId) {
    closeCameraPreview();

    std::optional<QString> target = displayId;
    if (!target) {
        const quint32 last = SettingsKeys::cameraWindowMemory.read().lastDisplayID;
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (last != 0 && displayNumber(screen->name()) == last)
                target = screen->name();
        }
    }

    QWidget* widget = m_cameraPreviewMaker ? m_cameraPreviewMaker() : nullptr;
    auto* panel = dynamic_cast<CameraPreview*>(widget);
    if (!panel) {
        QV_LOG_WARNING("No camera preview is installed");
        delete widget;
        return;
    }
    widget->setProperty("qvRegistryOwned", true);
    registerWindow(widget, cameraPreview);
    placeCameraPreview(target);
    // The recorder reads the same capture: a camera takes one stream at a time.
    panel->startCapture(m_cameraSourceMaker ? m_cameraSourceMaker(device) : SharedCameraCapture::shared().reader(device));
    widget->show();
    widget->raise();
}

void WindowManager::followCameraChoice(CameraManager& cameras) {
    connect(&cameras, &CameraManager::cameraPreviewShouldClose, this, [this] { closeCameraPreview(); });
    connect(&cameras, &CameraManager::cameraPreviewShouldOpen, this,
            [this](const CameraDevice& camera) { showCameraPreview(camera, displayIdOfWindow(mainWindow)); });
}

void WindowManager::closeCameraPreview() {
    if (QWidget* panel = window(cameraPreview)) {
        saveCameraWindowPosition(panel);
        if (auto* preview = dynamic_cast<CameraPreview*>(panel))
            preview->stopCapture();
    }
    m_cameraWindowMoveTimer.stop();
    closeWindow(cameraPreview);
}

} // namespace qv

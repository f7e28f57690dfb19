#include "ui/recorder/recording_starter.h"

#include "base/logging.h"
#include "base/notification_center.h"
#include "recording/audio_manager.h"
#include "recording/camera_manager.h"
#include "recording/permission_manager.h"
#include "recording/record_engine.h"
#include "shell/window_manager.h"
#include "shell/x11_window_hints.h"
#include "ui/recorder/recording_control_bar.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTimer>

namespace qv {

RecordingStarter& RecordingStarter::shared() {
    static auto* starter = new RecordingStarter(RecordEngine::shared(), WindowManager::shared(), QCoreApplication::instance());
    return *starter;
}

RecordingStarter::RecordingStarter(RecordEngine& engine, WindowManager& windows, QObject* parent)
    : QObject(parent), m_engine(engine), m_windows(windows) {
    connect(&m_engine, &RecordEngine::stateChanged, this, &RecordingStarter::engineStateChanged);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const QString& name : {NotificationName::recordingCanceled, NotificationName::videoEditWindowOpened})
        center.addObserver(name, this, [this](const Notification&) { m_windows.setAboutToRecord(false); });
}

void RecordingStarter::start(const RecordingConfig& config, Outcome done) {
    if (m_pending || m_engine.isRecording()) {
        if (done)
            done(false);
        return;
    }
    m_pending = done ? std::move(done) : Outcome([](bool) {});
    showRecordingControlBar(m_engine.recordingDurationText(), config.displayId);
    m_engine.startRecording(config);
    // The engine either runs now, failed at once, or waits for the storage warning's answer.
    if (m_engine.state() != RecordEngine::State::askingForStorage)
        finish(m_engine.isRecording());
}

void RecordingStarter::engineStateChanged() {
    if (m_pending && m_engine.isRecording())
        finish(true);
}

void RecordingStarter::answerStorageWarning(RecordEngine::StorageWarningAnswer answer) {
    m_engine.answerStorageWarning(answer);
    if (!m_pending)
        return;
    if (answer != RecordEngine::StorageWarningAnswer::continueAnyway) {
        finish(false);
        return;
    }
    // The engine sets the recording up on the next turn; look once it has.
    QTimer::singleShot(0, this, [this] {
        if (m_pending)
            finish(m_engine.isRecording());
    });
}

void RecordingStarter::finish(bool started) {
    Outcome done = std::exchange(m_pending, nullptr);
    if (!started) {
        QV_LOG_WARNING("The recording did not start; the recorder windows are put back");
        m_windows.closeWindow(WindowRegistry::recordingControlBar);
        m_windows.closeWindow(WindowRegistry::areaSelectorPanel);
        m_windows.closeWindow(WindowRegistry::areaSelection);
        m_windows.setAboutToRecord(false);
        showLauncherOrPermissionWindow();
    }
    if (done)
        done(started);
}

RecordingConfig RecordingStarter::configForDevices(const QString& displayId, StreamType streamType, std::optional<QRectF> area) {
    RecordingConfig config;
    config.displayId = displayId;
    if (const QScreen* screen = WindowManager::screenOfDisplay(displayId); screen && screen->name() == displayId)
        config.pixelRatio = screen->devicePixelRatio();
    config.streamType = streamType;
    config.area = area;
    // The switch as the area bar shows it: a microphone switched off stays chosen for later.
    if (AudioManager::shared().isMicrophoneEnabled())
        if (const std::optional<AudioDevice> microphone = AudioDeviceManager::shared().selectedDevice())
            config.microphone = CaptureDevice{microphone->id, microphone->name};
    if (const std::optional<CameraDevice> camera = CameraManager::shared().selectedCamera())
        config.camera = CaptureDevice{camera->id, camera->name};
    config.recordSystemAudio = AudioManager::shared().isSystemAudioEnabled();
    return config;
}

void RecordingStarter::showLauncherOrPermissionWindow() {
    const PermissionManager& permissions = PermissionManager::shared();
    if (permissions.screenRecordingGranted() && permissions.accessibilityGranted())
        WindowManager::shared().showMainWindow();
    else
        WindowManager::shared().showPermissionWindow();
}

QWidget* showRecordingControlBar(const QString& initialTime, const std::optional<QString>& displayId) {
    WindowManager& windows = WindowManager::shared();
    if (windows.window(WindowRegistry::recordingControlBar))
        return nullptr;
    auto* bar = new RecordingControlBar(initialTime, RecordEngine::shared());
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    bar->setAttribute(Qt::WA_DeleteOnClose);
    bar->resize(50, 340);
    // Every recording opens the bar at the left edge, vertically centred; a place it was
    // dragged to lasts for that recording only.
    if (QScreen* screen = WindowManager::screenOfDisplay(displayId)) {
        const QRect visible = screen->availableGeometry();
        bar->setScreen(screen);
        bar->move(visible.left(), visible.top() + (visible.height() - bar->height()) / 2);
    }
    // Registered first: the registry keeps it above an area selection from its first showing.
    windows.registerWindow(bar, WindowRegistry::recordingControlBar);
    bar->show();
    bar->raise();
    setOnAllWorkspaces(bar);
    return bar;
}

} // namespace qv

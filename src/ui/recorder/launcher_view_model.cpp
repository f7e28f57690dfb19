#include "ui/recorder/launcher_view_model.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/localized_text.h"
#include "recording/audio_manager.h"
#include "recording/camera_manager.h"
#include "recording/record_engine.h"
#include "shell/window_manager.h"
#include "ui/recorder/area_selection_window.h"
#include "ui/recorder/recording_alerts.h"
#include "ui/recorder/recording_starter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace qv {

namespace {

LauncherViewModel::UpdateService& updateService() {
    static LauncherViewModel::UpdateService service;
    return service;
}

bool updateAvailable() {
    return updateService().isUpdateAvailable && updateService().isUpdateAvailable();
}

bool recordingRuns() {
    return RecordEngine::shared().state() != RecordEngine::State::idle;
}

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

} // namespace

void LauncherViewModel::setUpdateService(UpdateService service) {
    updateService() = std::move(service);
}

LauncherViewModel::LauncherViewModel(QObject* parent)
    : QObject(parent), m_selectedResolution(SettingsKeys::resolution.read()) {
    // Every tick, not only changes: the silence warning counts how long a level of 0 lasts.
    connect(&m_micMonitor, &MicLevelMonitor::levelMeasured, this, &LauncherViewModel::microphoneLevelChanged);
}

LauncherViewModel::~LauncherViewModel() {
    disappear();
}

void LauncherViewModel::appear(QWidget* window) {
    m_window = window;
    // A bar left from a start that did not happen goes; a running recording keeps its bar, also
    // while its start waits for the storage warning's answer.
    if (recordingRuns()) {
        readCameraSelection();
        m_previewLeftToRecording = true;
        // Nor does it choose a display: it takes the one it stands on once the recording is over.
        m_screenChangeHeld = true;
    } else {
        WindowManager::shared().closeWindow(WindowRegistry::recordingControlBar);
        restoreCameraSelection();
    }
    m_selectedMicrophone = AudioManager::shared().selectedMicrophone();
    m_recordSystemAudio = AudioManager::shared().isSystemAudioEnabled();
    QTimer::singleShot(0, this, &LauncherViewModel::updateMicMonitor);
    DisplayState::shared().refreshDisplays(recordingRuns() ? DisplayState::Choice::keep : DisplayState::Choice::launchersDisplay);
    subscribe();
    QTimer::singleShot(0, this, &LauncherViewModel::scheduleUpdateCheck);
    emit changed();
}

void LauncherViewModel::disappear() {
    // A launcher closed for a recording, or during one, leaves the camera preview to the recording.
    if (!WindowManager::shared().isAboutToRecord() && !recordingRuns())
        WindowManager::shared().closeCameraPreview();
    for (const QMetaObject::Connection& connection : std::exchange(m_subscriptions, {}))
        disconnect(connection);
    m_micMonitor.stop();
}

LauncherViewModel::ScreenSelectionMode LauncherViewModel::screenSelectionMode() const {
    if (recordingRuns())
        if (const std::optional<RecordingConfig> running = RecordEngine::shared().currentRecordingConfig())
            return running->area ? ScreenSelectionMode::customArea : ScreenSelectionMode::fullScreen;
    return m_screenSelectionMode;
}

std::optional<DisplayInfo> LauncherViewModel::shownDisplay() const {
    // The display the recording records, or a start waiting for the storage answer will.
    if (recordingRuns())
        if (const std::optional<QString> id = RecordEngine::shared().recordedDisplayId())
            for (const DisplayInfo& display : DisplayState::shared().availableDisplays())
                if (display.id == *id)
                    return display;
    return DisplayState::shared().selectedDisplay();
}

void LauncherViewModel::readCameraSelection() {
    m_selectedCamera = CameraManager::shared().selectedCamera();
    m_recordingMode = m_selectedCamera ? RecordingMode::portraitAndScreen : RecordingMode::screenOnly;
}

void LauncherViewModel::restoreCameraSelection() {
    readCameraSelection();
    WindowManager::shared().closeCameraPreview();
    if (m_selectedCamera)
        showCameraPreviewSoon(*m_selectedCamera, std::nullopt);
}

void LauncherViewModel::showCameraPreviewSoon(const CameraDevice& camera, const std::optional<QString>& displayId) {
    // The display is read when the preview opens, unless one is given.
    QTimer::singleShot(100, &WindowManager::shared(), [camera, displayId] {
        std::optional<QString> display = displayId;
        if (!display && DisplayState::shared().selectedDisplay())
            display = DisplayState::shared().selectedDisplay()->id;
        WindowManager::shared().showCameraPreview(camera, display);
    });
}

void LauncherViewModel::subscribe() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_subscriptions << center.addObserver(NotificationName::cameraDidChange, this, [this](const Notification& note) {
        const QVariant camera = note.userInfo.value(QStringLiteral("camera"));
        if (camera.canConvert<CameraDevice>() && camera.isValid())
            m_selectedCamera = camera.value<CameraDevice>();
        const QVariant enabled = note.userInfo.value(QStringLiteral("isEnabled"));
        if (enabled.typeId() == QMetaType::Bool && !enabled.toBool())
            m_selectedCamera.reset();
        emit changed();
    });
    m_subscriptions << center.addObserver(NotificationName::audioDidChange, this, [this](const Notification& note) {
        const QVariant microphone = note.userInfo.value(QStringLiteral("microphone"));
        if (microphone.isValid() && microphone.canConvert<AudioDevice>())
            m_selectedMicrophone = microphone.value<AudioDevice>();
        const QVariant enabled = note.userInfo.value(QStringLiteral("isMicrophoneEnabled"));
        if (enabled.typeId() == QMetaType::Bool && !enabled.toBool())
            m_selectedMicrophone.reset();
        const QVariant systemAudio = note.userInfo.value(QStringLiteral("isSystemAudioEnabled"));
        if (systemAudio.typeId() == QMetaType::Bool)
            m_recordSystemAudio = systemAudio.toBool();
        updateMicMonitor();
        emit changed();
    });
    for (const QString& name : {NotificationName::cameraDevicesDidChange, NotificationName::audioDevicesDidChange})
        m_subscriptions << center.addObserver(name, this, [this](const Notification&) { emit changed(); });
    m_subscriptions << center.addObserver(NotificationName::recordingCanceled, this, [this](const Notification&) {
        WindowManager::shared().setAboutToRecord(false);
        setRecordingState(RecordingUIState::idle);
    });
    m_subscriptions << center.addObserver(NotificationName::videoEditWindowOpened, this, [this](const Notification&) {
        WindowManager::shared().setAboutToRecord(false);
        setRecordingState(RecordingUIState::completed);
        QTimer::singleShot(500, this, [this] { setRecordingState(RecordingUIState::idle); });
    });
    if (updateService().observeAvailability)
        m_subscriptions << updateService().observeAvailability(this, [this] { emit changed(); });
    // A launcher opened during a recording started elsewhere shows it runs until it has ended,
    // and leaves the microphone and the camera preview to it; then it is a launcher as any.
    m_subscriptions << connect(&RecordEngine::shared(), &RecordEngine::stateChanged, this, [this] {
        if (m_previewLeftToRecording && !recordingRuns()) {
            m_previewLeftToRecording = false;
            restoreCameraSelection();
        }
        updateMicMonitor();
        followHeldScreenChange();
        emit changed();
    });
    m_subscriptions << connect(&DisplayState::shared(), &DisplayState::selectedDisplayChanged, this, &LauncherViewModel::changed);
    m_subscriptions << connect(&DisplayState::shared(), &DisplayState::availableDisplaysChanged, this, &LauncherViewModel::changed);
    if (m_window && m_window->windowHandle() && WindowManager::shared().window(WindowRegistry::mainWindow) == m_window)
        m_subscriptions << connect(m_window->windowHandle(), &QWindow::screenChanged, this, &LauncherViewModel::handleScreenChange);
}

void LauncherViewModel::setRecordingState(RecordingUIState state) {
    if (m_recordingState == state)
        return;
    m_recordingState = state;
    updateMicMonitor();
    followHeldScreenChange();
    emit changed();
}

void LauncherViewModel::followHeldScreenChange() {
    if (!m_screenChangeHeld || !choicesEnabled())
        return;
    m_screenChangeHeld = false;
    QScreen* screen = m_window && m_window->windowHandle() ? m_window->windowHandle()->screen() : nullptr;
    const std::optional<DisplayInfo> selected = DisplayState::shared().selectedDisplay();
    // With the toast, as for a move: the next recording is no longer of the display chosen before.
    if (screen && (!selected || selected->id != screen->name()))
        handleScreenChange(screen);
}

void LauncherViewModel::updateMicMonitor() {
    // The meter frees the microphone as soon as a start is asked for.
    if (metersMicrophone())
        m_micMonitor.start(m_selectedMicrophone);
    else
        m_micMonitor.stop();
}

bool LauncherViewModel::choicesEnabled() const {
    return (m_recordingState == RecordingUIState::idle || m_recordingState == RecordingUIState::completed) && !recordingRuns();
}

bool LauncherViewModel::devicesEnabled() const {
    return m_recordingState == RecordingUIState::idle && choicesEnabled();
}

bool LauncherViewModel::metersMicrophone() const {
    return devicesEnabled() && m_selectedMicrophone;
}

RecordingUIState LauncherViewModel::audioTileState() const {
    return m_recordingState == RecordingUIState::idle && recordingRuns() ? RecordingUIState::recording : m_recordingState;
}

LauncherViewModel::MainButton LauncherViewModel::mainButton() const {
    MainButton button;
    const bool hasDisplay = DisplayState::shared().selectedDisplay().has_value();
    button.enabled = hasDisplay && m_recordingState != RecordingUIState::preparingToStop;
    if (m_recordingState == RecordingUIState::idle && recordingRuns()) {
        // A recording this launcher did not start runs (from the tray, a shortcut, an area): one
        // at a time, so there is nothing to start.
        button.symbol = QStringLiteral("record.circle.fill");
        button.textKey = QStringLiteral("recording_in_progress");
        button.enabled = false;
    } else if (m_isCheckingForUpdates) {
        button.progress = true;
        button.textKey = QStringLiteral("checking_for_updates");
    } else if (m_recordingState == RecordingUIState::preparingToRecord || m_recordingState == RecordingUIState::preparingToStop) {
        button.progress = true;
    } else if (m_recordingState == RecordingUIState::recording) {
        button.symbol = QStringLiteral("stop.circle.fill");
        button.textKey = QStringLiteral("stop_recording");
    } else if (updateAvailable()) {
        button.symbol = QStringLiteral("arrow.down.circle");
        button.textKey = QStringLiteral("update_required_to_continue");
    } else {
        button.symbol = QStringLiteral("record.circle.fill");
        button.textKey = QStringLiteral("start_recording");
    }
    return button;
}

QString LauncherViewModel::displayLabel(const std::optional<DisplayInfo>& display) {
    int number = 1;
    if (display) {
        const QList<DisplayInfo>& displays = DisplayState::shared().availableDisplays();
        for (qsizetype index = 0; index < displays.size(); ++index)
            if (displays[index].id == display->id) {
                number = int(index) + 1;
                break;
            }
    }
    return localizedText("screen") + QString::number(number);
}

bool LauncherViewModel::isUpdateCheckDue(UpdateCheckInterval interval, const QDateTime& lastCheck, const QDateTime& now) {
    const std::optional<qint64> period = periodSeconds(interval);
    if (!period)
        return true;
    return lastCheck.secsTo(now) >= *period;
}

void LauncherViewModel::handleMainButtonTap() {
    // A recording started elsewhere runs: nothing to start, and no update to install under it.
    if (m_recordingState == RecordingUIState::recording || (m_recordingState == RecordingUIState::idle && recordingRuns()))
        return;
    if (updateAvailable()) {
        runUpdateCheck(false);
        return;
    }
    toggleRecording();
}

void LauncherViewModel::toggleRecording() {
    // One recording at a time: a launcher opened during one starts nothing.
    if (m_recordingState != RecordingUIState::idle || recordingRuns())
        return;
    // The display chosen at the press: a display refresh that lands before the start, picking the
    // display the launcher stands on, changes nothing of it.
    const std::optional<DisplayInfo> display = DisplayState::shared().selectedDisplay();
    setRecordingState(RecordingUIState::preparingToRecord);
    WindowManager::shared().setAboutToRecord(true);
    QTimer::singleShot(0, this, [this, display] { startRecording(display); });
}

void LauncherViewModel::startRecording(const std::optional<DisplayInfo>& display) {
    if (!display) {
        // No display was chosen at the press: nothing is about to be recorded.
        WindowManager::shared().setAboutToRecord(false);
        setRecordingState(RecordingUIState::idle);
        return;
    }
    const RecordingConfig config = RecordingStarter::configForDevices(display->id, StreamType::Screen);
    WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
    QPointer<LauncherViewModel> self(this);
    RecordingStarter::shared().start(config, [self](bool started) {
        if (!self)
            return;
        self->setRecordingState(started ? RecordingUIState::recording : RecordingUIState::idle);
    });
}

void LauncherViewModel::selectRecordingMode(RecordingMode mode) {
    if (!choicesEnabled())
        return;
    m_recordingMode = mode;
    emit changed();
    CameraManager& cameras = CameraManager::shared();
    if (mode == RecordingMode::screenOnly) {
        if (m_selectedCamera)
            cameras.selectCamera(std::nullopt);
        return;
    }
    if (cameras.availableCameras().isEmpty() || m_selectedCamera)
        return;
    const CameraDevice camera = cameras.availableCameras().first();
    WindowManager::shared().closeCameraPreview();
    cameras.selectCamera(camera);
    std::optional<QString> display;
    if (DisplayState::shared().selectedDisplay())
        display = DisplayState::shared().selectedDisplay()->id;
    WindowManager::shared().showCameraPreview(camera, display);
}

void LauncherViewModel::selectScreenSelectionMode(ScreenSelectionMode mode) {
    if (!choicesEnabled())
        return;
    m_screenSelectionMode = mode;
    emit changed();
    if (mode != ScreenSelectionMode::customArea)
        return;
    const std::optional<DisplayInfo> display = DisplayState::shared().selectedDisplay();
    if (!display)
        return;
    QScreen* screen = screenNamed(display->id);
    if (!screen)
        return;
    // The launcher goes first, so that a selection drawn over a picture of the display (no
    // compositor) does not show it.
    QPointer<QScreen> target(screen);
    QTimer::singleShot(100, &WindowManager::shared(), [target] {
        // A recording started meanwhile keeps its own area, if it has one.
        if (!target || recordingRuns())
            return;
        WindowManager::shared().setAboutToRecord(true);
        WindowManager::shared().closeWindow(WindowRegistry::mainWindow);
        QTimer::singleShot(50, &WindowManager::shared(), [target] {
            if (target)
                showAreaSelection(target, QSizeF(600, 450));
        });
    });
}

void LauncherViewModel::selectDisplay(const DisplayInfo& display) {
    // During a recording it would move the recording's camera preview.
    if (!choicesEnabled())
        return;
    DisplayState::shared().setSelectedDisplay(display);
    WindowManager& windows = WindowManager::shared();
    if (QWidget* main = windows.window(WindowRegistry::mainWindow))
        windows.center(main, display.id);
    if (m_selectedCamera && windows.hasWindow(WindowRegistry::cameraPreview)) {
        windows.closeCameraPreview();
        showCameraPreviewSoon(*m_selectedCamera, display.id);
    }
    emit changed();
}

void LauncherViewModel::pickResolution(Resolution resolution) {
    m_selectedResolution = resolution;
    SettingsKeys::resolution.write(resolution);
    emit changed();
}

void LauncherViewModel::pickCamera(const std::optional<CameraDevice>& camera) {
    if (!devicesEnabled())
        return;
    WindowManager::shared().closeCameraPreview();
    m_recordingMode = camera ? RecordingMode::portraitAndScreen : RecordingMode::screenOnly;
    emit changed();
    if (camera)
        showCameraPreviewSoon(*camera, std::nullopt);
    // The manager stores the choice and reports it back.
    CameraManager::shared().selectCamera(camera);
}

void LauncherViewModel::pickMicrophone(const std::optional<AudioDevice>& microphone) {
    if (!devicesEnabled())
        return;
    AudioManager::shared().selectMicrophone(microphone);
}

void LauncherViewModel::pickSystemAudio(bool enabled) {
    if (!devicesEnabled())
        return;
    AudioManager::shared().setSystemAudioEnabled(enabled);
}

void LauncherViewModel::handleScreenChange(QScreen* screen) {
    // Moved during a recording, the launcher names the recorded display and chooses none until
    // the recording is over.
    if (!screen)
        return;
    if (!choicesEnabled()) {
        m_screenChangeHeld = true;
        return;
    }
    const QString name = screen->name();
    const auto listed = [name]() -> std::optional<DisplayInfo> {
        for (const DisplayInfo& display : DisplayState::shared().availableDisplays())
            if (display.id == name)
                return display;
        return std::nullopt;
    };
    // The toast names the display as its menu does: a display just connected once the list has
    // it, one the list lacks by the screen's own name.
    const auto toast = [this](const QString& label) {
        emit toastRequested(localizedFormat("recording_screen_message", {label}));
    };
    const std::optional<DisplayInfo> known = listed();
    if (known)
        toast(displayLabel(*known));
    // Its refresh picks the launcher's display by itself; this follows it once the list is in.
    DisplayState::shared().refreshDisplays().then(this, [this, listed, toast, name, toasted = known.has_value()] {
        const std::optional<DisplayInfo> display = listed();
        if (!toasted)
            toast(display ? displayLabel(*display) : name);
        if (display && choicesEnabled())
            DisplayState::shared().setSelectedDisplay(*display);
    });
}

void LauncherViewModel::placeUpdateWindow() {
    if (updateService().placeOnDisplay)
        updateService().placeOnDisplay(WindowManager::shared().displayIdOfWindowOrMain(WindowRegistry::mainWindow));
}

void LauncherViewModel::scheduleUpdateCheck() {
    placeUpdateWindow();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!isUpdateCheckDue(SettingsKeys::updateCheckInterval.read(), SettingsKeys::lastUpdateCheckTime.read(), now))
        return;
    SettingsKeys::lastUpdateCheckTime.write(now);
    runUpdateCheck(true);
}

void LauncherViewModel::runUpdateCheck(bool inBackground) {
    if (!inBackground)
        placeUpdateWindow();
    const auto& check = inBackground ? updateService().checkInBackground : updateService().checkForUpdates;
    if (!check)
        return;
    m_isCheckingForUpdates = true;
    emit changed();
    QPointer<LauncherViewModel> self(this);
    check([self] {
        if (!self)
            return;
        self->m_isCheckingForUpdates = false;
        emit self->changed();
    });
}

} // namespace qv

#pragma once

#include "base/resolution.h"
#include "base/update_check_interval.h"
#include "platform/camera/camera_device.h"
#include "recording/audio_device_manager.h"
#include "recording/display_state.h"
#include "recording/mic_level_monitor.h"
#include "recording/microphone_status_button.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QScreen;
class QWidget;

namespace qv {

// The launcher's state and operations: the recording mode and area kind, the display, the
// camera, microphone and system-audio choices as the device managers report them, the level
// meter, the main button (start, update, progress) and the launch-time update check. Views
// bind to it and call its operations; it changes the device managers, which report back.
class LauncherViewModel : public QObject {
    Q_OBJECT

public:
    enum class RecordingMode { portraitAndScreen, screenOnly };
    enum class ScreenSelectionMode { fullScreen, customArea };

    // The update controller as the launcher uses it; installed by the application.
    struct UpdateService {
        std::function<bool()> isUpdateAvailable;
        // Each runs `done` once its outcome is known.
        std::function<void(std::function<void()> done)> checkInBackground;
        std::function<void(std::function<void()> done)> checkForUpdates;
        // The update window goes to this display (QScreen::name()).
        std::function<void(const QString& displayId)> placeOnDisplay;
        // Calls `changed` in `context` whenever isUpdateAvailable changes (a check the launcher
        // did not start may find an update); the connection ends with the context.
        std::function<QMetaObject::Connection(QObject* context, std::function<void()> changed)> observeAvailability;
    };
    static void setUpdateService(UpdateService service);

    // What the main button shows, by the first rule that holds.
    struct MainButton {
        bool progress = false;
        QString symbol;   // empty with the progress indicator
        QString textKey;  // empty for none
        bool enabled = true;
        friend bool operator==(const MainButton&, const MainButton&) = default;
    };

    explicit LauncherViewModel(QObject* parent = nullptr);
    ~LauncherViewModel() override;

    // The launcher window was put on screen / goes away.
    void appear(QWidget* window);
    void disappear();

    RecordingUIState recordingState() const { return m_recordingState; }
    RecordingMode recordingMode() const { return m_recordingMode; }
    // While a recording runs, the kind of what it records (the launcher's own choice stays for
    // the next one).
    ScreenSelectionMode screenSelectionMode() const;
    // The display the launcher names: while a recording runs the recorded one, else the chosen one.
    std::optional<DisplayInfo> shownDisplay() const;
    Resolution selectedResolution() const { return m_selectedResolution; }
    const std::optional<CameraDevice>& selectedCamera() const { return m_selectedCamera; }
    const std::optional<AudioDevice>& selectedMicrophone() const { return m_selectedMicrophone; }
    bool recordSystemAudio() const { return m_recordSystemAudio; }
    bool isCheckingForUpdates() const { return m_isCheckingForUpdates; }
    double microphoneLevel() const { return m_micMonitor.level(); }
    MicLevelMonitor& micMonitor() { return m_micMonitor; }
    // Not while a recording runs, this launcher's or another, nor while its start or stop is under
    // way: every choice (mode, display, area, devices) would act on the running recording's devices
    // and windows, so none is offered and the operations below leave everything as it is. The
    // resolution only sets the next recording's.
    bool choicesEnabled() const;
    // The device menus, only while idle: also not just after a recording's editor opened.
    bool devicesEnabled() const;
    // Whether the level meter runs: outside a recording, with a microphone chosen.
    bool metersMicrophone() const;
    // The recording state the audio tiles show: a recording started elsewhere is recording too.
    RecordingUIState audioTileState() const;

    MainButton mainButton() const;
    // "screen" followed by the display's position (from 1) in the list; 1 when not listed.
    static QString displayLabel(const std::optional<DisplayInfo>& display);
    // Whether the launch-time update check is due.
    static bool isUpdateCheckDue(UpdateCheckInterval interval, const QDateTime& lastCheck, const QDateTime& now);

    // Operations of the panels and the main button.
    void handleMainButtonTap();
    void selectRecordingMode(RecordingMode mode);
    void selectScreenSelectionMode(ScreenSelectionMode mode);
    void selectDisplay(const DisplayInfo& display);
    void pickResolution(Resolution resolution);
    void pickCamera(const std::optional<CameraDevice>& camera);
    void pickMicrophone(const std::optional<AudioDevice>& microphone);
    void pickSystemAudio(bool enabled);
    // The launcher window now stands on another screen.
    void handleScreenChange(QScreen* screen);
    void scheduleUpdateCheck();

signals:
    void changed();
    // On every tick of the microphone meter, a steady level included.
    void microphoneLevelChanged(double level);
    // The display-change toast, with its text.
    void toastRequested(const QString& message);

private:
    void setRecordingState(RecordingUIState state);
    void readCameraSelection();
    void restoreCameraSelection();
    void showCameraPreviewSoon(const CameraDevice& camera, const std::optional<QString>& displayId);
    void subscribe();
    void updateMicMonitor();
    void followHeldScreenChange();
    void toggleRecording();
    void startRecording(const std::optional<DisplayInfo>& display);
    void placeUpdateWindow();
    void runUpdateCheck(bool inBackground);

    RecordingUIState m_recordingState = RecordingUIState::idle;
    RecordingMode m_recordingMode = RecordingMode::screenOnly;
    ScreenSelectionMode m_screenSelectionMode = ScreenSelectionMode::fullScreen;
    Resolution m_selectedResolution;
    std::optional<CameraDevice> m_selectedCamera;
    std::optional<AudioDevice> m_selectedMicrophone;
    bool m_recordSystemAudio = false;
    bool m_isCheckingForUpdates = false;
    // Opened during a recording: the camera preview is the recording's until it ends.
    bool m_previewLeftToRecording = false;
    // Moved to another display while choices were closed: it chooses that display once they open.
    bool m_screenChangeHeld = false;
    // The recording control bar whose display the launcher names while a start waits.
    MicLevelMonitor m_micMonitor;
    QPointer<QWidget> m_window;
    QList<QMetaObject::Connection> m_subscriptions;
};

} // namespace qv

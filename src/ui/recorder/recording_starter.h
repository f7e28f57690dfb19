#pragma once

#include "recording/record_engine.h"
#include "recording/recording_config.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace qv {

class WindowManager;

// Starts the recordings the recorder windows ask for: the recording control bar opens on the
// display to record, then the engine starts. The request names the display, fixed at the start:
// wherever the bar is moved, by its own drag or by the window manager, records nothing else. When the start is declined (storage warning) or fails (the
// display vanished), it puts the windows back: the bar and the area windows close, the
// registry is no longer about to record, and the launcher (or the permission window) returns.
// It also clears the registry's flag when a recording is cancelled or its editor opens.
class RecordingStarter : public QObject {
    Q_OBJECT

public:
    using Outcome = std::function<void(bool started)>;

    static RecordingStarter& shared();
    RecordingStarter(RecordEngine& engine, WindowManager& windows, QObject* parent = nullptr);

    // Calls `done` once the engine has started (true) or declined or failed (false; the windows
    // are back by then). A start while one is pending or a recording runs is refused (false).
    void start(const RecordingConfig& config, Outcome done);
    bool isStarting() const { return static_cast<bool>(m_pending); }
    // The storage warning's answer, handed on to the engine; any answer but continuing puts the
    // windows back.
    void answerStorageWarning(RecordEngine::StorageWarningAnswer answer);

    // A recording of the display (and area, in the points of the application's windows there)
    // with the chosen devices (the device managers' choices): the microphone only when one is
    // switched on and still present.
    static RecordingConfig configForDevices(const QString& displayId, StreamType streamType,
                                            std::optional<QRectF> area = std::nullopt);

    // The launcher when the screen may be recorded and input observed, else the permission window.
    static void showLauncherOrPermissionWindow();

private:
    void engineStateChanged();
    void finish(bool started);

    RecordEngine& m_engine;
    WindowManager& m_windows;
    Outcome m_pending;
};

// Opens the recording control bar on the display (the primary one when it is not found), where
// the user last left it there, else at its left edge, on every workspace, registered as
// "recordingControlBar"; null when a bar is already open.
QWidget* showRecordingControlBar(const QString& initialTime, const std::optional<QString>& displayId);

} // namespace qv

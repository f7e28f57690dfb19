#include "app/engine_wiring.h"

#include "platform/x11/x11_window_contents.h"
#include "recording/camera_manager.h"
#include "recording/camera_recorder.h"
#include "recording/microphone_recorder.h"
#include "recording/mouse_tracker.h"
#include "recording/record_engine.h"
#include "shell/global_shortcuts.h"
#include "shell/window_manager.h"

namespace qv {

void wireRecordingEngine(WindowManager& windows) {
    OptionalSources sources;
    sources.microphone = []() -> std::shared_ptr<MicrophoneRecording> { return MicrophoneRecorder::shared(); };
    sources.camera = []() -> std::shared_ptr<CameraRecording> { return CameraRecorder::shared(); };
    sources.inputTracker = [](const RecordingSession& session) -> std::unique_ptr<InputTracking> {
        std::unique_ptr<MouseTracker> tracker = MouseTracker::create(session);
        // The shortcuts that pause and stop are the application's own input, as clicks on its bars.
        if (tracker)
            tracker->setExcludedKeys(GlobalShortcuts::shared().grabbedKeys());
        return tracker;
    };
    RecordEngine::shared().setOptionalSources(std::move(sources));
    // Before the first window shows: what lies beneath the windows a recording leaves out must be
    // the other windows' own drawing from the start.
    static const std::unique_ptr<X11WindowContents> windowContents = X11WindowContents::keep(QString());

    windows.followCameraChoice(CameraManager::shared());
}

} // namespace qv

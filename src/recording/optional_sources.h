#pragma once

#include "base/expected.h"
#include "platform/audio/audio_source.h"
#include "recording/recording_config.h"
#include "recording/recording_session.h"

#include <functional>
#include <memory>

namespace qv {

// The sources a recording starts only when the request asks for them. Their recorders (the
// microphone recorder, the camera recorder, the input tracker) implement these interfaces; the
// shell hands the engine factories for them (RecordEngine::setOptionalSources). Every method is
// called on the main thread. Each source reports its progress through
// RecordingStateManager::shared() (its RecordingSource) and a failure during the recording
// through SCContext::reportSourceFailure().

// The microphone: "recorded_output_mic.m4a". The recorder opens the chosen microphone and hands
// every captured buffer to the engine's sink; the engine appends them to SCContext::micTrack() on
// its sample queue (RecordedAudioTrack does the start protocol, the pauses and the alignment), so
// the capture starts with the request and what it hears before the writers exist waits for them.
class MicrophoneRecording {
public:
    using BufferSink = std::function<void(AudioBufferPtr)>;

    virtual ~MicrophoneRecording() = default;
    // Opens the microphone chosen in the device manager without delivering yet; sets the
    // `microphone` source preparing, or error (with a RecordError) when the device cannot be
    // opened.
    virtual void setupAudioCapture() = 0;
    // Starts handing buffers to `sink`, on the capture's thread.
    virtual void startCapture(BufferSink sink) = 0;
    // Stops; once it returns nothing more is handed over. Sets the source notStarted. Harmless
    // when not capturing.
    virtual void stopCapture() = 0;
};

// The camera: "recorded_output_camera.mp4".
class CameraRecording {
public:
    virtual ~CameraRecording() = default;
    // Sets the `camera` source preparing, opens the camera, makes a crash-safe writer for `path`
    // (recordingWriterSettings) at the camera's size and frame rate, puts its track into
    // SCContext::setCameraTrack() and starts delivering frames into it. Failures set the source
    // to error (setupFailed, writingFailed) instead of failing the call.
    virtual void startRecording(const CaptureDevice& camera, const QString& path, const RecordingSession& session) = 0;
    // Stops the capture; once it returns nothing more is appended. The engine finishes the
    // writer afterwards. Sets the source notStarted. Harmless when not recording.
    virtual void stopRecording() = 0;
};

// The input tracker: "recorded_output_mouse.json", "recorded_output_keyboard.json", the cursor
// images and "cursors.json". Event times come from SCContext::recordingSeconds().
class InputTracking {
public:
    virtual ~InputTracking() = default;
    // Sets the `mouse` source preparing and starts listening; error (setupFailed) when the input
    // tap cannot be made. The pointer's place at the start counts as the first event, so a still
    // mouse does not hold the recording back. Events go through
    // RecordingStateManager::admit(RecordingSource::mouse, t) like samples. While tracking, the
    // events are journalled as they come, so a killed recording keeps its events
    // (finishUnfinishedRecording() writes the files from the journal).
    virtual void startTracking() = 0;
    // Stops listening and writes the event files and cursor images into the project folder;
    // the failure of writing them. Sets the source notStarted. Harmless when not tracking.
    virtual Status stopTracking() = 0;
    // Records a move at the pointer's current place (before a shortcut stops, pauses or cancels).
    virtual void triggerSyntheticMouseEvent() = 0;
    // The application's windows that the capture leaves out (X window ids): their clicks and
    // keys are not the user's content. Also before startTracking().
    virtual void setExcludedWindows(const QList<quint32>& windows) = 0;
};

struct OptionalSources {
    // Each gives the recorder to use, or null when the source is not available.
    std::function<std::shared_ptr<MicrophoneRecording>()> microphone;
    std::function<std::shared_ptr<CameraRecording>()> camera;
    // A new tracker for a recording.
    std::function<std::unique_ptr<InputTracking>(const RecordingSession&)> inputTracker;
};

} // namespace qv

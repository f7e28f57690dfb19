#pragma once

#include "base/error.h"
#include "base/expected.h"
#include "platform/audio/audio_source.h"
#include "platform/x11/screen_source.h"
#include "platform/x11/x11_display_list.h"
#include "recording/pause_timeline.h"
#include "recording/recorded_audio_track.h"
#include "recording/recorded_video_track.h"
#include "recording/recording_source.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qv {

// The capture context of the one recording that can run at a time: the process-wide slots that
// the engine, the recorders and the sample handlers share (the capture streams, the written
// tracks, the pauses), and the display look-up. A type without instances. Every slot is safe to
// read and write from any thread; a handler takes its own reference to a track for the length of
// one sample, so clearing a slot never frees a track in use.
class SCContext {
public:
    SCContext() = delete;

    // The screen capture and the system-audio capture of the running recording.
    static std::shared_ptr<ScreenSource> stream();
    static void setStream(std::shared_ptr<ScreenSource> stream);
    static std::shared_ptr<AudioSource> systemAudioStream();
    static void setSystemAudioStream(std::shared_ptr<AudioSource> stream);

    // The written files: "recorded_output.mp4", "recorded_output_system.m4a",
    // "recorded_output_mic.m4a" (made by the engine) and "recorded_output_camera.mp4" (made by
    // the camera recorder, which knows the camera's format). The engine finishes all four.
    static std::shared_ptr<RecordedVideoTrack> screenTrack();
    static void setScreenTrack(std::shared_ptr<RecordedVideoTrack> track);
    static std::shared_ptr<RecordedAudioTrack> systemAudioTrack();
    static void setSystemAudioTrack(std::shared_ptr<RecordedAudioTrack> track);
    static std::shared_ptr<RecordedAudioTrack> micTrack();
    static void setMicTrack(std::shared_ptr<RecordedAudioTrack> track);
    static std::shared_ptr<RecordedVideoTrack> cameraTrack();
    static void setCameraTrack(std::shared_ptr<RecordedVideoTrack> track);

    // The pauses of the running recording (see PauseTimeline). The engine pauses and resumes;
    // every source maps its capture times through them.
    static void pause(qint64 atNs);
    static void resume(qint64 atNs);
    static void resetPauses();
    static PauseTimeline pauseTimeline();
    // A capture time on the recording's time line (pauses cut out); none inside a pause.
    static std::optional<qint64> timelineTime(qint64 captureNs);
    // Seconds from the recording's start (RecordingStateManager::recordingTime()) on that time
    // line: the time of an input event in the event files. None before the start or inside a
    // pause.
    static std::optional<double> recordingSeconds(qint64 captureNs);

    // The elapsed time last shown (frozen while paused).
    static double lastElapsedSeconds();
    static void setLastElapsedSeconds(double seconds);

    // Failures during a recording, reported from any thread. A writer failure (full disk,
    // encoder error) stops the recording through its ordinary stop; a lost source (a microphone
    // unplugged, the sound server gone) is put into the error state and the recording goes on
    // without it. The engine installs the handler.
    enum class Failure { writer, source };
    using FailureHandler = std::function<void(Failure, RecordingSource, const Error&)>;
    static void setFailureHandler(FailureHandler handler);
    static void reportWriterFailure(RecordingSource source, const Error& error);
    static void reportSourceFailure(RecordingSource source, const Error& error);

    // The displays of the X server, at least one; when they cannot be listed, the error's message
    // is the line the caller logs at ERROR level.
    static Expected<QList<PlatformDisplay>> displays(const QString& xDisplay = {});
    // The display to record among them: the one with the id, or the first one when no id is
    // given. Logs and gives none when the id names none.
    static std::optional<PlatformDisplay> display(const QList<PlatformDisplay>& displays,
                                                  const std::optional<QString>& displayId);
};

} // namespace qv

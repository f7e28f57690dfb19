#pragma once

#include "base/serial_queue.h"
#include "platform/audio/audio_source.h"
#include "platform/media/media_file_writer.h"
#include "platform/x11/screen_source.h"
#include "project/file_path_manager.h"
#include "project/project_logger.h"
#include "project/video_config.h"
#include "recording/capture_configuration.h"
#include "recording/optional_sources.h"
#include "recording/recording_config.h"
#include "recording/recording_session.h"
#include "recording/sc_context.h"
#include "recording/screen_frame_converter.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QLockFile;

namespace qv {

class WindowRegistry;

// Runs one recording at a time, from the start request to a finished project: checks the free
// space, keeps the display awake, creates the project with its log, captures the display (or an
// area of it) with its system audio and the optional sources, pauses and resumes, and on stop
// finishes every file and opens the project in the editor; cancel finishes the files and deletes
// the project. A full disk, a failing writer or a capture that ends by itself stops the
// recording through the ordinary stop: the files are finished, the project kept, and
// recordingFailed() tells the user why.
//
// Control methods run on the main thread; progress comes back through the signals, the
// notifications "RecordingStarted", "RecordingStopProcessing" and "RecordingCanceled", the pause
// flag (RecordingPauseState) and recordingDurationText().
class RecordEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(qv::RecordEngine::State state READ state NOTIFY stateChanged)

public:
    enum class State {
        idle,
        askingForStorage, // too little free space: waiting for answerStorageWarning()
        recording,        // capturing (the files start at the screen's first picture)
        paused,
        stopping,         // finishing the files
        cancelling,       // finishing the files before deleting the project
    };
    Q_ENUM(State)

    // The storage alert's buttons, in their order.
    enum class StorageWarningAnswer { continueAnyway, cancelRecording, openSettings, openDirectory };
    Q_ENUM(StorageWarningAnswer)

    // Counts of the last recording's screen video.
    struct Statistics {
        quint64 capturedFrames = 0;        // complete frames the capture delivered
        quint64 idleFrames = 0;            // ticks that found nothing changed (no frame needed)
        quint64 captureDroppedFrames = 0;  // ticks lost because every frame buffer was still held
        qint64 writtenFrames = 0;          // frames in "recorded_output.mp4"
        qint64 writerDroppedFrames = 0;    // frames the writer refused (out of order, before the start)
    };

    // Makes the screen capture of a recording.
    using ScreenSourceFactory = std::function<std::shared_ptr<ScreenSource>()>;

    static RecordEngine& shared();
    ~RecordEngine() override;

    // The recorders of the optional sources (microphone, camera, input tracker).
    void setOptionalSources(OptionalSources sources);
    // The X display to record; empty (the default) means $DISPLAY.
    void setXDisplay(const QString& xDisplay);
    // Where the screen's frames come from: the X11 capture unless set.
    void setScreenSourceFactory(ScreenSourceFactory factory);
    // How long the screen has to deliver its first picture before the recording fails. Another
    // source still silent then is only logged: it joins the recording when it delivers.
    void setSourceReadinessTimeout(std::chrono::milliseconds timeout);

    // Records the display the request names, as it was chosen at the start: no window of ours
    // takes part. A second start while a recording runs is ignored. With less free space than
    // "storageWarningThreshold" it emits storageWarningRequested() and waits for
    // answerStorageWarning().
    void startRecording(const RecordingConfig& config);
    void continueWithRecording();
    void answerStorageWarning(StorageWarningAnswer answer);
    // Stops and finishes every file, then opens the project in the editor.
    void stopRecording();
    // Stops, finishes the files and deletes the project; shows the launcher.
    void cancelRecording();
    void togglePause();
    // For the application's termination: stops a running recording and waits, at most the
    // timeout, for its files to be finished; the finished recording goes into the recent files
    // but opens no editor. True when nothing is left running. Files not finished in time stay
    // recoverable (finishUnfinishedRecordings()).
    bool finishForTermination(std::chrono::milliseconds timeout);

    State state() const { return m_state; }
    bool isRecording() const { return m_isRecording; }
    // The project of the running recording, or of the one being finished.
    std::optional<QString> currentProjectDirectory() const { return m_currentProjectDirectory; }
    std::optional<RecordingConfig> currentRecordingConfig() const { return m_currentRecordingConfig; }
    // The display being recorded, or that a start waiting for the storage answer will record;
    // none while idle.
    std::optional<QString> recordedDisplayId() const;
    // The running recording's input tracker, for the global shortcuts; null without one.
    InputTracking* mouseTracker() const { return m_mouseTracker.get(); }
    // "HH:MM:SS" of the running recording (see RecordingStateManager::recordingDurationText()).
    QString recordingDurationText() const;
    Statistics lastStatistics() const { return m_statistics; }

signals:
    void stateChanged(qv::RecordEngine::State state);
    // The storage alert: the free space ("19.9 GB") and the threshold ("20.0") for the texts
    // "storage_insufficient_title" and "storage_insufficient_message".
    void storageWarningRequested(const QString& availableSpace, const QString& threshold);
    // The recording folder the storage alert's "open_directory" asked for did not open: it is
    // missing and could not be made, or nothing on the desktop opened it.
    void folderNotOpened(const QString& folder, bool missing);
    // About twice a second while recording.
    void elapsedTimeChanged(const QString& text);
    // A source failed and the recording goes on without it. Errors carry their kind (domain and
    // code) for the alerts and an English message for the log.
    void sourceFailed(const QString& source, const qv::Error& error);
    // The recording is being stopped because of a failure; the stop follows as usual. Also a
    // start that failed once its project was made, or a recording that never got a frame of the
    // screen: the empty project is deleted again and nothing follows.
    void recordingFailed(const qv::Error& error);
    // The files are finished and the project is kept; problems lists what went wrong on the way,
    // parts what became of each part the recording was asked for (the screen is always kept: a
    // recording without its screen video ends with recordingFailed()).
    void recordingFinished(const QString& projectDirectory, const QList<qv::Error>& problems,
                           const QList<qv::RecordedPart>& parts);
    void recordingCanceled();

private:
    struct FinishedFile;
    struct ScreenPath;

    RecordEngine();
    static FinishedFile finishWriter(RecordingSource source, const std::shared_ptr<MediaFileWriter>& writer);
    void setState(State state);
    void performRecordingSetup(const RecordingConfig& config);
    std::optional<CaptureConfiguration> setupStreamConfiguration(const RecordingConfig& config);
    void openSampleQueue();
    Status startScreenCapture(const CaptureConfiguration& capture);
    void followExcludedWindows();
    Status createProject(const RecordingConfig& config, const CaptureConfiguration& capture, HeldLogLines& earlierLines);
    void openStartGate();
    // The system sound's stream, asked for on a thread of its own; the answer is taken with
    // adoptSystemAudio().
    struct SystemAudioStart {
        std::shared_ptr<AudioSource> source;
        std::future<Status> started;
    };
    SystemAudioStart startSystemAudio();
    void adoptSystemAudio(SystemAudioStart& start);
    void startMicrophone();
    Status createWriters(const RecordingConfig& config);
    void startOtherSources();
    void abortSetup();
    void failStart(const Error& error);
    void discardProject(const QString& projectDirectory);
    void preventSleepIfNeeded();
    void allowSleep();
    void stopSources(bool cancelling);
    void finishFiles(bool cancelling);
    void completeStop(const QList<FinishedFile>& files);
    QList<RecordedPart> recordedParts(const QList<FinishedFile>& files, const QString& projectDirectory) const;
    static void closeRecorderWindows(WindowRegistry& windows);
    void returnToLauncher();
    void completeFailedStart(const std::optional<Error>& screenCause);
    void completeCancel(const QList<FinishedFile>& files, const QString& projectDirectory);
    void cleanup();
    void handleFailure(SCContext::Failure failure, RecordingSource source, const Error& error);
    void checkSourceReadiness(int generation);
    void onRecordingStarted();

    // On the sample queue.
    void handleScreenFrame(const Yuv420ScreenFramePtr& tick);
    void handleSystemAudio(const AudioBufferPtr& buffer);
    void writeClosingFrame();

    State m_state = State::idle;
    bool m_isRecording = false;
    bool m_finishingForTermination = false;
    std::optional<QString> m_currentProjectDirectory;
    ProjectLogHandle m_projectLog; // the recording's project log, open until its editor has it
    std::optional<RecordingConfig> m_currentRecordingConfig;
    // The settings a start uses, as they were when it was asked for: what is changed while the
    // storage warning waits is the next recording's.
    struct StartSettings {
        Resolution resolution = Resolution::Original;
        bool excludeDesktopWindows = false;
        bool preventSleep = true;
    };
    StartSettings m_startSettings;
    VideoConfigPtr m_currentVideoConfig;
    std::optional<RecordingSession> m_session;
    bool m_sleepAssertionActive = false;
    QList<Error> m_problems;
    std::optional<Error> m_stopFailure;              // the failure that stopped the recording
    QMap<RecordingSource, Error> m_sourceFailures;    // sources that dropped out or never started
    bool m_inputTracked = false;                     // the recording has an input tracker
    int m_generation = 0;
    Statistics m_statistics;

    OptionalSources m_optionalSources;
    std::shared_ptr<MicrophoneRecording> m_audioRecorder;
    std::shared_ptr<CameraRecording> m_cameraRecorder;
    std::unique_ptr<InputTracking> m_mouseTracker;
    std::unique_ptr<QLockFile> m_recordingLock;

    QString m_xDisplay;
    ScreenSourceFactory m_makeScreenSource;
    std::chrono::milliseconds m_readinessTimeout{3000};
    QTimer m_elapsedTimer;
    std::unique_ptr<SerialQueue> m_sampleQueue;
    std::optional<std::promise<void>> m_startGate; // holds the sample queue until the writers are open
    std::shared_ptr<ScreenFrameConverter> m_screenConverter;
    std::unique_ptr<ScreenPath> m_screenPath; // used on the sample queue only
};

} // namespace qv

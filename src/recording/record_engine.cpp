#include "recording/record_engine.h"

#include "base/logging.h"
#include "base/main_thread.h"
#include "base/monotonic_clock.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "platform/audio/pulse_audio_source.h"
#include "platform/media/recording_file_finisher.h"
#include "platform/system/desktop_opener.h"
#include "platform/x11/x11_screen_source.h"
#include "project/input_event_files.h"
#include "project/project_deletion.h"
#include "project/project_info.h"
#include "project/project_logger.h"
#include "project/project_manager.h"
#include "recording/display_state.h"
#include "recording/recording_pause_state.h"
#include "recording/recording_recovery.h"
#include "recording/recording_state_manager.h"
#include "recording/sleep_preventer.h"
#include "recording/window_registry.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFuture>
#include <QLockFile>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <thread>
#include <utility>

namespace qv {
namespace {

const QString sleepReason = QStringLiteral("Screen recording in progress");
// How often a still screen's picture is written again. Each repeat writes out the fragment
// before it (it comes more than a fragment's length later), so a recording killed on a still
// screen loses about this much; more often costs an encoded frame each time.
constexpr std::chrono::nanoseconds stillPictureInterval = std::chrono::milliseconds(101);
static_assert(stillPictureInterval > recordingFragmentDuration);

// Screen frames in 4:2:0 that may be held at once: the last picture, the one being encoded and
// two waiting (3 MB each at 1080p). A longer stall of the encoder (its first frames, a loaded
// machine) holds the capture back, for up to a quarter of a second at 60 frames per second, and
// the capture makes the delay good afterwards.
constexpr int screenFramePool = 4;
constexpr int longestCaptureWaitInFrames = 15;

QString urlText(const QString& path) {
    return QUrl::fromLocalFile(path).toString();
}

// A writer finished without a single sample: nothing of its source arrived.
bool isNothingWritten(const Error& error) {
    return error.domain == QLatin1String(mediaErrorDomain) && mediaErrorCode(error) == MediaErrorCode::nothingWritten;
}

} // namespace

// One media file of the recording and how its finishing went.
struct RecordEngine::FinishedFile {
    RecordingSource source;
    QString path;
    Status status;
    WriterStatistics statistics;
};

// What the screen sample path keeps between frames (sample queue only).
struct RecordEngine::ScreenPath {
    FixedLengthArray<qint64> frameQueue{20};
    Yuv420ScreenFramePtr lastCompleteFrame;
    Yuv420ScreenFramePtr pausedPicture; // the last complete frame of a pause, until the resume
    bool sessionStarted = false;
    qint64 lastWrittenCapture = 0;
    std::optional<qint64> lastTickCapture;
};

// Finishes a writer; a file the writer could not finish (its error sticks) is finished from its
// fragments instead, so a full disk or an encoder failure keeps what was recorded.
RecordEngine::FinishedFile RecordEngine::finishWriter(RecordingSource source, const std::shared_ptr<MediaFileWriter>& writer) {
    Status status = writer->finish();
    const QString path = writer->path();
    if (!status && !isNothingWritten(status.error()) && RecordingFileFinisher::isUnfinished(path)) {
        if (Status recovered = RecordingFileFinisher::finish(path); !recovered)
            QV_LOG_ERROR("Cannot finish {} from its fragments either: {}", path, recovered.error().message);
    }
    return {source, path, status, writer->statistics()};
}

RecordEngine& RecordEngine::shared() {
    static RecordEngine* engine = new RecordEngine;
    return *engine;
}

RecordEngine::RecordEngine()
    : m_makeScreenSource([] { return std::make_shared<X11ScreenSource>(); }), m_screenPath(std::make_unique<ScreenPath>()) {
    m_elapsedTimer.setInterval(500);
    connect(&m_elapsedTimer, &QTimer::timeout, this, [this] { emit elapsedTimeChanged(recordingDurationText()); });
    SCContext::setFailureHandler([this](SCContext::Failure failure, RecordingSource source, const Error& error) {
        runOnMainThread([this, failure, source, error] { handleFailure(failure, source, error); });
    });
}

RecordEngine::~RecordEngine() = default;

void RecordEngine::setOptionalSources(OptionalSources sources) {
    m_optionalSources = std::move(sources);
}

void RecordEngine::setXDisplay(const QString& xDisplay) {
    m_xDisplay = xDisplay;
}

void RecordEngine::setScreenSourceFactory(ScreenSourceFactory factory) {
    m_makeScreenSource = std::move(factory);
}

void RecordEngine::setSourceReadinessTimeout(std::chrono::milliseconds timeout) {
    m_readinessTimeout = timeout;
}

void RecordEngine::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    if (state == State::recording || state == State::paused)
        m_elapsedTimer.start();
    else
        m_elapsedTimer.stop();
    emit stateChanged(state);
}

std::optional<QString> RecordEngine::recordedDisplayId() const {
    if (m_state == State::idle || !m_currentRecordingConfig)
        return std::nullopt;
    return m_currentRecordingConfig->displayId;
}

QString RecordEngine::recordingDurationText() const {
    return RecordingStateManager::shared().recordingDurationText();
}

// ---- Start ----

void RecordEngine::startRecording(const RecordingConfig& config) {
    if (m_isRecording)
        return;
    m_currentRecordingConfig = config;
    m_startSettings = {SettingsKeys::resolution.read(), SettingsKeys::desktopFilesIgnore.read(),
                       SettingsKeys::preventSleepDuringRecording.read()};
    const double threshold = SettingsKeys::storageWarningThreshold.read();
    const Expected<StorageCheckResult> storage = FilePathManager::shared().checkStorageSpace(threshold);
    if (!storage) {
        QV_LOG_ERROR("Storage check failed: {}", storage.error().message);
        performRecordingSetup(config);
    } else if (storage->isSufficient) {
        performRecordingSetup(config);
    } else {
        setState(State::askingForStorage);
        emit storageWarningRequested(FilePathManager::formatStorageSize(storage->availableBytes),
                                     QString::asprintf("%.1f", threshold));
    }
}

void RecordEngine::continueWithRecording() {
    QV_LOG_WARNING("User chose to continue recording despite insufficient storage space");
    if (!m_currentRecordingConfig) {
        QV_LOG_ERROR("No recording config available to continue with recording");
    } else {
        const RecordingConfig config = *m_currentRecordingConfig;
        performRecordingSetup(config);
    }
    // A set-up that did not begin leaves nothing pending.
    if (m_state == State::askingForStorage)
        setState(State::idle);
}

void RecordEngine::answerStorageWarning(StorageWarningAnswer answer) {
    // Going on, the start stays pending until the set-up has run: it never looks like the end.
    if (answer == StorageWarningAnswer::continueAnyway) {
        runOnMainThread([this] { continueWithRecording(); });
        return;
    }
    if (m_state == State::askingForStorage)
        setState(State::idle);
    WindowRegistry* windows = WindowRegistry::shared();
    if (answer == StorageWarningAnswer::openSettings && windows)
        windows->showSettings(WindowRegistry::recordingSettingsPage);
    if (answer == StorageWarningAnswer::openDirectory) {
        // Before the first recording the folder is not there yet: it is made to be opened.
        const QString folder = FilePathManager::shared().recordingRootDirectory();
        if (const Status made = FilePathManager::shared().ensureProjectsDirectory(); !made) {
            QV_LOG_ERROR("The recording folder {} could not be made: {}", folder, made.error().message);
            // As an opener's answer comes: once the storage alert's answer has closed the bar.
            QTimer::singleShot(0, this, [this, folder] { emit folderNotOpened(folder, true); });
        } else {
            DesktopOpener::openFolder(folder, this, [this, folder](DesktopOpener::Outcome outcome) {
                if (outcome != DesktopOpener::Outcome::opened)
                    emit folderNotOpened(folder, outcome == DesktopOpener::Outcome::placeMissing);
            });
        }
    }
    if (windows)
        windows->closeWindow(WindowRegistry::recordingControlBar);
}

void RecordEngine::preventSleepIfNeeded() {
    if (!m_startSettings.preventSleep || m_sleepAssertionActive)
        return;
    SleepPreventer::shared().preventSleep(sleepReason);
    m_sleepAssertionActive = true;
}

void RecordEngine::allowSleep() {
    if (!m_sleepAssertionActive)
        return;
    SleepPreventer::shared().allowSleep();
    m_sleepAssertionActive = false;
}

void RecordEngine::performRecordingSetup(const RecordingConfig& config) {
    if (config.displayId.isEmpty()) {
        QV_LOG_ERROR("Failed to get display ID");
        return;
    }
    m_isRecording = true;
    ++m_generation;
    m_problems.clear();
    m_stopFailure.reset();
    m_sourceFailures.clear();
    m_inputTracked = false;
    m_statistics = {};
    SCContext::resetPauses();
    RecordingPauseState::shared().setPaused(false);
    // A recorder that reported after the last clean-up leaves nothing behind.
    RecordingStateManager::shared().reset();

    // What the set-up tells before the recording has a folder goes into the recording's own log
    // once that opens.
    HeldLogLines setUpLines;
    // The display first, then the captures at once: their samples wait on the sample queue
    // until the project and the writers are ready (a few tenths of a second under load), so the
    // recording starts with what the screen showed right after the request. The sound is asked
    // for first: the microphone's stream is running before the screen's first frame starts the
    // recording, so its first words are in; the system audio's on a thread of its own, as a
    // sound server on a busy machine takes a while to answer and its output can wait.
    const std::optional<CaptureConfiguration> capture = setupStreamConfiguration(config);
    if (!capture) {
        QV_LOG_ERROR("Failed to setup stream configuration");
        failStart(Error{QString::fromLatin1(displayErrorDomain), int(DisplayError::displayNotFound),
                        QStringLiteral("The display or the area to record cannot be found")});
        return;
    }
    if (capture->tooSmall()) {
        QV_LOG_ERROR("The area to record is too small: {}x{} pixels", capture->encodedSize.width(),
                     capture->encodedSize.height());
        failStart(Error{QString::fromLatin1(displayErrorDomain), int(DisplayError::areaTooSmall),
                        QStringLiteral("The area to record is too small")});
        return;
    }
    openSampleQueue();
    SystemAudioStart systemAudio;
    if (config.recordSystemAudio)
        systemAudio = startSystemAudio();
    if (config.microphone && m_optionalSources.microphone)
        startMicrophone();
    Status started = startScreenCapture(*capture);
    if (started)
        started = createProject(config, *capture, setUpLines);
    adoptSystemAudio(systemAudio);
    if (started) {
        preventSleepIfNeeded();
        started = createWriters(config);
    }
    openStartGate();
    if (started)
        startOtherSources();
    if (!started) {
        abortSetup();
        failStart(started.error());
        return;
    }
    setState(State::recording);
    const int generation = m_generation;
    // Precise: a coarse timer may fire 5 % early, before the sources had their whole time.
    QTimer::singleShot(m_readinessTimeout, Qt::PreciseTimer, this,
                       [this, generation] { checkSourceReadiness(generation); });
}

// The project of the recording, its lock, log and recording parameters.
Status RecordEngine::createProject(const RecordingConfig& config, const CaptureConfiguration& capture,
                                   HeldLogLines& earlierLines) {
    const Expected<QString> directory = ProjectManager::shared().setupNewProject();
    // The project manager tells why.
    if (!directory)
        return directory.error();
    m_currentProjectDirectory = *directory;
    m_recordingLock = std::make_unique<QLockFile>(QDir(*directory).filePath(recordingLockFileName));
    m_recordingLock->tryLock(0);
    m_currentVideoConfig = ProjectManager::shared().videoConfig(*directory);
    m_projectLog = ProjectLogger::shared().logger(*directory, &earlierLines);
    if (Status written = ProjectManager::updateRecordMetaData(*directory, capture.display.geometry.size(),
                                                              capture.integerScaleFactor, config.streamType);
        !written)
        QV_LOG_ERROR("Failed to set project record meta data: {}", written.error().message);
    m_currentVideoConfig->updateInputSize(capture.encodedSize.width(), capture.encodedSize.height());
    m_currentVideoConfig->updateFPS(capture.frameRate);
    m_currentVideoConfig->streamType = config.streamType;
    m_currentVideoConfig->area = config.area;
    m_session = RecordingSession{*directory, config, m_currentVideoConfig, capture, m_xDisplay};
    return {};
}

std::optional<CaptureConfiguration> RecordEngine::setupStreamConfiguration(const RecordingConfig& config) {
    const Expected<QList<PlatformDisplay>> displays = SCContext::displays(m_xDisplay);
    // The area comes in the points of the windows it was drawn in; their pixel ratio may differ
    // from the display's Xft.dpi scale (QT_SCALE_FACTOR). A request that does not say keeps the
    // server's own scale, one for all its displays. Every display X lists has a mode, so the
    // scale is known once the list is read; a listing failure is told after the scale.
    // A display not listed has no mode to read a scale from: the default is told before it is
    // looked for.
    const bool listed = displays && std::any_of(displays->cbegin(), displays->cend(), [&](const PlatformDisplay& display) {
                            return display.id == config.displayId;
                        });
    double scale = 1;
    if (!listed)
        QV_LOG_VERBOSE("Using default scale factor: 1");
    if (!displays)
        QV_LOG_ERROR("{}", displays.error().message);
    else
        scale = config.pixelRatio && *config.pixelRatio > 0 ? *config.pixelRatio : displays->first().scaleFactor;
    if (listed)
        QV_LOG_VERBOSE("Display scale factor: {}", CaptureConfiguration::integerScale(scale));
    std::optional<PlatformDisplay> display = displays ? SCContext::display(*displays, config.displayId) : std::nullopt;
    if (!display) {
        QV_LOG_ERROR("Failed to create display filter");
        return std::nullopt;
    }
    display->scaleFactor = scale;
    std::optional<CaptureConfiguration> capture =
        CaptureConfiguration::make(config, *display, m_startSettings.resolution, RecordingDefaults::read().frameRate);
    return capture;
}

Status RecordEngine::createWriters(const RecordingConfig& config) {
    const QDir folder(*m_currentProjectDirectory);
    RecordingStateManager& states = RecordingStateManager::shared();

    if (config.camera && m_optionalSources.camera) {
        m_cameraRecorder = m_optionalSources.camera();
        if (m_cameraRecorder)
            m_cameraRecorder->startRecording(*config.camera, folder.filePath(RecordedFileName::cameraVideo), *m_session);
    }

    auto screenWriter = MediaFileWriter::create(recordingWriterSettings(
        folder.filePath(RecordedFileName::screenVideo),
        screenVideoSettings(m_session->capture.encodedSize, RecordingDefaults::read()), std::nullopt));
    if (!screenWriter) {
        QV_LOG_ERROR("Failed to create AVAssetWriter for video: {}", screenWriter.error().message);
        return screenWriter.error();
    }
    SCContext::setScreenTrack(std::make_shared<RecordedVideoTrack>(RecordingSource::screen, std::move(*screenWriter)));

    if (config.microphone && m_audioRecorder) {
        auto micWriter = MediaFileWriter::create(
            recordingWriterSettings(folder.filePath(RecordedFileName::microphoneAudio), std::nullopt, recordedAudioSettings()));
        if (!micWriter) {
            QV_LOG_ERROR("Failed to setup audio writer: {}", micWriter.error().message);
            m_audioRecorder->stopCapture();
            m_audioRecorder.reset();
            SCContext::reportSourceFailure(RecordingSource::microphone, micWriter.error());
        } else {
            SCContext::setMicTrack(std::make_shared<RecordedAudioTrack>(RecordingSource::microphone, std::move(*micWriter)));
        }
    }

    // Only for a system-audio capture that started; one that failed has its error state already.
    if (config.recordSystemAudio && SCContext::systemAudioStream()) {
        auto systemWriter = MediaFileWriter::create(
            recordingWriterSettings(folder.filePath(RecordedFileName::systemAudio), std::nullopt, recordedAudioSettings()));
        if (!systemWriter) {
            QV_LOG_ERROR("Failed to create AVAssetWriter for system audio: {}", systemWriter.error().message);
            SCContext::reportSourceFailure(RecordingSource::systemAudio, systemWriter.error());
        } else {
            states.setState(SourceState::preparing(), RecordingSource::systemAudio);
            SCContext::setSystemAudioTrack(
                std::make_shared<RecordedAudioTrack>(RecordingSource::systemAudio, std::move(*systemWriter)));
        }
    }
    return {};
}

// The sample queue, behind a closed gate until the writers are ready.
void RecordEngine::openSampleQueue() {
    m_sampleQueue = std::make_unique<SerialQueue>("RecordEngine.sampleQueue");
    *m_screenPath = ScreenPath{};
    m_startGate.emplace();
    m_sampleQueue->async([opened = m_startGate->get_future().share()] { opened.wait(); });
}

Status RecordEngine::startScreenCapture(const CaptureConfiguration& capture) {
    RecordingStateManager::shared().setState(SourceState::preparing(), RecordingSource::screen);
    SerialQueue* queue = m_sampleQueue.get();

    std::shared_ptr<ScreenSource> screen = m_makeScreenSource();
    ScreenCaptureSettings settings = capture.screenCaptureSettings(m_xDisplay);
    // The application's own recorder windows stay out of the recording, and so, on request, do
    // the desktop icons.
    WindowRegistry* windows = WindowRegistry::shared();
    if (windows)
        settings.excludedWindows = windows->registeredWindowNumbers();
    settings.excludeDesktopWindows = m_startSettings.excludeDesktopWindows;
    // Frames are converted to the encoder's 4:2:0 on the capture thread: the capture's buffer is
    // free again at once, and those waiting for the encoder take 1.5 bytes a pixel, not 4.
    m_screenConverter = std::make_shared<ScreenFrameConverter>(
        capture.sourceRect.size(), screenFramePool,
        std::chrono::milliseconds(longestCaptureWaitInFrames * 1000 / std::max(capture.frameRate, 1)));
    const Status started = screen->start(
        settings,
        [this, queue, converter = m_screenConverter](const ScreenFramePtr& frame) {
            if (Yuv420ScreenFramePtr converted = converter->convert(*frame))
                queue->async([this, converted = std::move(converted)] { handleScreenFrame(converted); });
        },
        [](const Error& error) { SCContext::reportSourceFailure(RecordingSource::screen, error); });
    if (!started) {
        QV_LOG_ERROR("Failed to start stream capture: {}", started.error().message);
        return started.error();
    }
    SCContext::setStream(std::move(screen));
    if (windows)
        windows->setBlockedWindowsObserver([this] { followExcludedWindows(); });
    return {};
}

// The capture keeps the recorder windows out of the video, the tracker their input out of the
// event files.
void RecordEngine::followExcludedWindows() {
    WindowRegistry* windows = WindowRegistry::shared();
    if (!windows)
        return;
    const QList<quint32> excluded = windows->registeredWindowNumbers();
    if (const std::shared_ptr<ScreenSource> stream = SCContext::stream())
        stream->setExcludedWindows(excluded);
    if (m_mouseTracker)
        m_mouseTracker->setExcludedWindows(excluded);
}

// Lets the sample queue go on; also on every way out of the set-up, so the queue can stop.
void RecordEngine::openStartGate() {
    if (m_startGate) {
        m_startGate->set_value();
        m_startGate.reset();
    }
}

void RecordEngine::startOtherSources() {
    if (m_optionalSources.inputTracker) {
        m_mouseTracker = m_optionalSources.inputTracker(*m_session);
        m_inputTracked = m_mouseTracker != nullptr;
        if (m_mouseTracker) {
            if (WindowRegistry* windows = WindowRegistry::shared())
                m_mouseTracker->setExcludedWindows(windows->registeredWindowNumbers());
            m_mouseTracker->startTracking();
        }
    }
}

// Its buffers go through the sample queue like system audio's.
void RecordEngine::startMicrophone() {
    m_audioRecorder = m_optionalSources.microphone();
    if (!m_audioRecorder)
        return;
    m_audioRecorder->setupAudioCapture();
    SerialQueue* queue = m_sampleQueue.get();
    m_audioRecorder->startCapture([queue](AudioBufferPtr buffer) {
        queue->async([buffer] {
            // The slot is read per buffer, so a track the engine has let go of takes nothing more.
            if (const std::shared_ptr<RecordedAudioTrack> track = SCContext::micTrack())
                track->append(*buffer);
        });
    });
}

// Its buffers go through the sample queue, so the ones that arrive before the writers exist
// wait for them; a system-audio writer that could not be made lets them go.
RecordEngine::SystemAudioStart RecordEngine::startSystemAudio() {
    SerialQueue* queue = m_sampleQueue.get();
    auto systemAudio = std::make_shared<PulseAudioSource>();
    std::future<Status> started = std::async(std::launch::async, [this, queue, systemAudio] {
        return systemAudio->start(
            AudioCaptureSettings::systemAudio(),
            [this, queue](AudioBufferPtr buffer) { queue->async([this, buffer] { handleSystemAudio(buffer); }); },
            [](const Error& error) { SCContext::reportSourceFailure(RecordingSource::systemAudio, error); });
    });
    return {std::move(systemAudio), std::move(started)};
}

// Waits for the sound server's answer; a stream that started is the recording's.
void RecordEngine::adoptSystemAudio(SystemAudioStart& start) {
    if (!start.started.valid())
        return;
    const Status started = start.started.get();
    if (!started) {
        QV_LOG_ERROR("Failed to add audio output to stream: {}", started.error().message);
        RecordingStateManager::shared().setState(SourceState::error(started.error()), RecordingSource::systemAudio);
        SCContext::reportSourceFailure(RecordingSource::systemAudio, started.error());
        return;
    }
    SCContext::setSystemAudioStream(std::move(start.source));
}

// A start that failed: nothing was recorded, so the project made for it goes again.
void RecordEngine::failStart(const Error& error) {
    cleanup();
    m_projectLog.reset();
    if (const std::optional<QString> directory = std::exchange(m_currentProjectDirectory, std::nullopt))
        discardProject(*directory);
    emit recordingFailed(error);
}

// A set-up that failed after sources were started: stop them and drop the empty files.
void RecordEngine::abortSetup() {
    stopSources(false);
    for (const auto& track : {SCContext::screenTrack(), SCContext::cameraTrack()})
        if (track)
            track->writer()->finish();
    for (const auto& track : {SCContext::systemAudioTrack(), SCContext::micTrack()})
        if (track)
            track->writer()->finish();
}

// ---- The sample path (sample queue) ----

void RecordEngine::handleScreenFrame(const Yuv420ScreenFramePtr& tick) {
    const std::shared_ptr<RecordedVideoTrack> track = SCContext::screenTrack();
    if (!track)
        return;
    ScreenPath& path = *m_screenPath;
    if (!SCContext::timelineTime(tick->timestamp)) {
        // Nothing of a pause is written, but what changed during it is kept: after the resume
        // the capture reports no change until something moves, and the screen shows this.
        if (tick->status == ScreenFrameStatus::complete)
            path.pausedPicture = tick;
        return;
    }
    path.lastTickCapture = tick->timestamp;
    const Yuv420ScreenFramePtr pausedPicture = std::exchange(path.pausedPicture, nullptr);
    if (tick->status == ScreenFrameStatus::complete)
        path.lastCompleteFrame = tick;
    else if (pausedPicture)
        path.lastCompleteFrame = pausedPicture; // the screen changed during the pause: in at once
    else if (!path.lastCompleteFrame)
        return;
    else if (path.sessionStarted && tick->timestamp - path.lastWrittenCapture < stillPictureInterval.count())
        return; // nothing changed: the frame before still shows the screen
    // An unchanged screen starts the recording with its last picture, so a still screen does
    // not keep the recording waiting. Later its picture goes in again now and then: the file
    // writes out a fragment only when a later frame comes, so a recording killed on a still
    // screen keeps all but the last moments.
    const Yuv420ScreenFrame& picture = *path.lastCompleteFrame;
    const PauseTimeline pauses = SCContext::pauseTimeline();
    const qint64 offset = pauses.offsetAt(tick->timestamp);
    const qint64 end = tick->timestamp - offset + std::max<qint64>(tick->duration, 0);
    for (const qint64 queued : path.frameQueue.array()) {
        if (queued >= end) {
            QV_LOG_VERBOSE("sf");
            return;
        }
    }
    path.frameQueue.append(end);
    if (offset > 0)
        QV_LOG_VERBOSE("调整时间偏移: {}", secondsText(offset));
    const SampleAdmission::Action action = track->append(picture.view(tick->timestamp));
    if (action == SampleAdmission::Action::drop)
        return;
    path.sessionStarted = true;
    path.lastWrittenCapture = tick->timestamp;
    if (action == SampleAdmission::Action::startSession)
        runOnMainThread([this] { onRecordingStarted(); });
}

// A still screen sends no new frames: the last picture is repeated up to the last tick, so the
// video lasts as long as the recording. A file's last frame lasts as long as the gap before it,
// so the picture goes in twice: one frame before the last tick, and at it.
void RecordEngine::writeClosingFrame() {
    ScreenPath& path = *m_screenPath;
    const std::shared_ptr<RecordedVideoTrack> track = SCContext::screenTrack();
    if (track && path.sessionStarted && path.lastCompleteFrame && path.lastTickCapture) {
        const Yuv420ScreenFrame& frame = *path.lastCompleteFrame;
        const qint64 last = *path.lastTickCapture;
        for (const qint64 time : {last - frame.duration, last}) {
            if (time > path.lastWrittenCapture) {
                track->append(frame.view(time));
                path.lastWrittenCapture = time;
            }
        }
    }
    path.lastCompleteFrame.reset();
    path.pausedPicture.reset();
}

void RecordEngine::handleSystemAudio(const AudioBufferPtr& buffer) {
    const std::shared_ptr<RecordedAudioTrack> track = SCContext::systemAudioTrack();
    if (!track || track->append(*buffer) == SampleAdmission::Action::drop)
        return;
    runOnMainThread([] { NotificationCenter::defaultCenter().post(NotificationName::systemAudioSampleReceived); });
}

void RecordEngine::onRecordingStarted() {
    NotificationCenter::defaultCenter().post(NotificationName::recordingStarted);
}

void RecordEngine::checkSourceReadiness(int generation) {
    if (generation != m_generation || !m_isRecording)
        return;
    RecordingStateManager& states = RecordingStateManager::shared();
    for (const RecordingSource source : states.preparingSources()) {
        if (source == RecordingSource::screen) {
            handleFailure(SCContext::Failure::source, source,
                          recordError(RecordError::synchronizationFailed,
                                      QStringLiteral("the screen capture delivered no picture for %1 seconds")
                                          .arg(double(m_readinessTimeout.count()) / 1000.0)));
            return;
        }
        QV_LOG_WARNING("The {} source has delivered nothing yet; it joins the recording when it does",
                       recordingSourceName(source));
    }
}

void RecordEngine::handleFailure(SCContext::Failure failure, RecordingSource source, const Error& error) {
    if (!m_isRecording)
        return;
    if (failure == SCContext::Failure::source && source != RecordingSource::screen) {
        QV_LOG_WARNING("The {} source failed and the recording goes on without it: {}", recordingSourceName(source),
                       error.message);
        RecordingStateManager::shared().setState(SourceState::error(error), source);
        m_problems.append(error);
        if (!m_sourceFailures.contains(source))
            m_sourceFailures.insert(source, error);
        emit sourceFailed(recordingSourceName(source), error);
        return;
    }
    if (failure == SCContext::Failure::source)
        QV_LOG_ERROR("Stream stopped with error: {}", error.message);
    else
        QV_LOG_ERROR("Writing the {} file failed, the recording stops: {}", recordingSourceName(source), error.message);
    m_problems.append(error);
    if (!m_stopFailure)
        m_stopFailure = error;
    // Before the first frame nothing is kept: the stop ends as a failed start and says so then.
    if (RecordingStateManager::shared().recordingTime())
        emit recordingFailed(error);
    stopRecording();
}

// ---- Pause ----

void RecordEngine::togglePause() {
    if (!m_isRecording || (m_state != State::recording && m_state != State::paused))
        return;
    const qint64 now = monotonicNanoseconds();
    RecordingPauseState& pauseState = RecordingPauseState::shared();
    if (m_state == State::recording) {
        // Freeze the elapsed time at the pause itself.
        recordingDurationText();
        SCContext::pause(now);
        pauseState.setPaused(true);
        setState(State::paused);
        return;
    }
    const qint64 offsetBefore = SCContext::pauseTimeline().offsetAt(now);
    SCContext::resume(now);
    const PauseTimeline pauses = SCContext::pauseTimeline();
    const qint64 offset = pauses.offsetAt(now);
    if (!pauses.pauses().isEmpty()) {
        const qint64 gap = pauses.pauses().last().end - pauses.pauses().last().start;
        QV_LOG_VERBOSE("adding {} to {} (pts {})", secondsText(gap), secondsText(offsetBefore), secondsText(offsetBefore));
        if (offsetBefore == 0)
            QV_LOG_VERBOSE("设置时间偏移: {}", secondsText(offset));
        else
            QV_LOG_VERBOSE("更新时间偏移: {}", secondsText(offset));
    }
    pauseState.setPaused(false);
    const qint64 frozen = qint64(SCContext::lastElapsedSeconds() * 1e9);
    RecordingStateManager::shared().setStartTime(now - 1'000'000'000 - frozen);
    setState(State::recording);
}

// ---- Stop and cancel ----

// Stops every source; afterwards nothing more reaches the writers.
void RecordEngine::stopSources(bool cancelling) {
    openStartGate();
    if (const std::shared_ptr<ScreenSource> stream = SCContext::stream()) {
        const ScreenCaptureStatistics capture = stream->statistics();
        stream->stop();
        m_statistics.capturedFrames = capture.completeFrames;
        m_statistics.idleFrames = capture.idleFrames;
        m_statistics.captureDroppedFrames = capture.droppedFrames + (m_screenConverter ? m_screenConverter->droppedFrames() : 0);
    }
    if (const std::shared_ptr<AudioSource> systemAudio = SCContext::systemAudioStream())
        systemAudio->stop();
    if (cancelling)
        QV_LOG_INFO("Successfully stopped stream capture in cancelRecording");
    // The microphone hands its buffers to the sample queue: it stops before the queue goes.
    const QDateTime audioStopStart = QDateTime::currentDateTime();
    if (cancelling)
        QV_LOG_INFO("Starting to stop audio recorder in cancelRecording at: {}", audioStopStart.toString(Qt::ISODateWithMs));
    if (m_audioRecorder)
        m_audioRecorder->stopCapture();
    if (cancelling) {
        const QDateTime audioStopEnd = QDateTime::currentDateTime();
        QV_LOG_INFO("Finished stopping audio recorder in cancelRecording at: {}, took {} seconds",
                    audioStopEnd.toString(Qt::ISODateWithMs), double(audioStopStart.msecsTo(audioStopEnd)) / 1000.0);
    }
    if (m_sampleQueue) {
        m_sampleQueue->sync([this] { writeClosingFrame(); });
        m_sampleQueue.reset();
    }
    if (!cancelling) {
        if (SCContext::screenTrack())
            QV_LOG_INFO("vw markasfinished");
        if (SCContext::systemAudioTrack())
            QV_LOG_INFO("aw markasfinished");
        QV_LOG_INFO("Successfully stopped SCContext stream capture");
    }

    if (m_mouseTracker) {
        if (Status tracked = m_mouseTracker->stopTracking(); !tracked) {
            QV_LOG_ERROR("Failed to write the input events: {}", tracked.error().message);
            m_problems.append(tracked.error());
            if (!m_sourceFailures.contains(RecordingSource::mouse))
                m_sourceFailures.insert(RecordingSource::mouse, tracked.error());
        }
        m_mouseTracker.reset();
    }
    if (m_cameraRecorder)
        m_cameraRecorder->stopRecording();
    if (SCContext::micTrack() && !cancelling)
        QV_LOG_INFO("micInput markasfinished");
}

void RecordEngine::stopRecording() {
    if (!m_isRecording)
        return;
    m_isRecording = false;
    setState(State::stopping);
    stopSources(false);
    finishFiles(false);
}

void RecordEngine::cancelRecording() {
    if (!m_isRecording)
        return;
    m_isRecording = false;
    setState(State::cancelling);
    stopSources(true);
    finishFiles(true);
}

// Finishes every file at once on threads of their own, then completes the stop or the cancel on
// the main thread. A failing file does not keep the others from being finished.
void RecordEngine::finishFiles(bool cancelling) {
    QList<std::pair<RecordingSource, std::shared_ptr<MediaFileWriter>>> writers;
    for (const auto& track : {SCContext::micTrack(), SCContext::systemAudioTrack()})
        if (track)
            writers.append({track->source(), track->writer()});
    for (const auto& track : {SCContext::cameraTrack(), SCContext::screenTrack()})
        if (track)
            writers.append({track->source(), track->writer()});
    QFuture<QList<FinishedFile>> finishing = QtConcurrent::run([writers] {
        QList<FinishedFile> files(writers.size());
        std::vector<std::thread> threads;
        for (qsizetype index = 0; index < writers.size(); ++index)
            threads.emplace_back([&files, &writers, index] {
                files[index] = finishWriter(writers[index].first, writers[index].second);
            });
        for (std::thread& thread : threads)
            thread.join();
        return files;
    });
    NotificationCenter::defaultCenter().post(cancelling ? NotificationName::recordingCanceled
                                                        : NotificationName::recordingStopProcessing);
    const QString projectDirectory = m_currentProjectDirectory.value_or(QString());
    finishing.then(this, [this, cancelling, projectDirectory](const QList<FinishedFile>& files) {
        for (const FinishedFile& file : files)
            if (file.source == RecordingSource::camera && file.status)
                QV_LOG_INFO("Camera recording completed: {}", file.path);
        if (cancelling)
            completeCancel(files, projectDirectory);
        else
            completeStop(files);
    });
}

void RecordEngine::completeStop(const QList<FinishedFile>& files) {
    for (const FinishedFile& file : files) {
        if (file.source == RecordingSource::screen) {
            m_statistics.writtenFrames = file.statistics.videoFramesWritten;
            m_statistics.writerDroppedFrames = file.statistics.videoFramesDropped;
        }
        // A file that got nothing is a part lost, told with its cause, not a problem of its own.
        if (!file.status) {
            QV_LOG_ERROR("Failed to finish {}: {}", file.path, file.status.error().message);
            if (!isNothingWritten(file.status.error()))
                m_problems.append(file.status.error());
        }
        RecordingStateManager::shared().setState(SourceState::notStarted(), file.source);
    }
    const QList<RecordedPart> parts = recordedParts(files, m_currentProjectDirectory.value_or(QString()));
    const auto screen = std::find_if(parts.begin(), parts.end(),
                                     [](const RecordedPart& part) { return part.source == RecordingSource::screen; });
    if (screen == parts.end() || !screen->kept) {
        completeFailedStart(screen == parts.end() ? std::nullopt : screen->cause);
        return;
    }
    RecordedTracks tracks;
    for (const RecordedPart& part : parts) {
        switch (part.source) {
        case RecordingSource::microphone: tracks.microphone = part.kept; break;
        case RecordingSource::systemAudio: tracks.systemAudio = part.kept; break;
        case RecordingSource::camera: tracks.camera = part.kept; break;
        case RecordingSource::screen:
        case RecordingSource::mouse: break;
        }
    }
    m_audioRecorder.reset();
    cleanup();
    const std::optional<QString> directory = std::exchange(m_currentProjectDirectory, std::nullopt);
    // The project's log takes the lines below; the editor opened here holds it from then on.
    const ProjectLogHandle log = std::exchange(m_projectLog, nullptr);
    if (!directory) {
        setState(State::idle);
        return;
    }
    // What was recorded, so that the editor can tell a file lost since from one never made.
    if (Status noted = ProjectManager::updateRecordedTracks(*directory, tracks); !noted)
        QV_LOG_ERROR("Failed to note the recorded tracks: {}", noted.error().message);
    const QDir folder(*directory);
    QV_LOG_INFO("videoURL: {}", urlText(folder.filePath(RecordedFileName::screenVideo)));
    QV_LOG_INFO("mouseTrackingURL: {}", urlText(folder.filePath(RecordedFileName::mouseData)));
    QV_LOG_INFO("cameraVideoURL: {}", urlText(folder.filePath(RecordedFileName::cameraVideo)));
    QV_LOG_INFO("microphoneURL: {}", urlText(folder.filePath(RecordedFileName::microphoneAudio)));
    QV_LOG_INFO("systemAudioURL: {}", urlText(folder.filePath(RecordedFileName::systemAudio)));

    // The shared parameters now describe the finished media, with the capture's own rate.
    const VideoConfigPtr config = ProjectManager::shared().videoConfig(*directory);
    const VideoConfig capture = *config;
    *config = *ProjectManager::loadVideoConfig(*directory);
    config->updateFPS(capture.fps);
    config->streamType = capture.streamType;
    config->area = capture.area;
    config->filePaths.fillFromProjectDirectory();

    if (WindowRegistry* windows = WindowRegistry::shared()) {
        // An editor opened while the application ends would be cut off half loaded.
        if (!m_finishingForTermination)
            windows->openProjectWindow(*directory, std::nullopt);
        closeRecorderWindows(*windows);
        windows->addRecentFile(*directory);
    }
    setState(State::idle);
    emit recordingFinished(*directory, m_problems, parts);
}

// Each part the recording was asked for: the screen, every source with a file or a failure, the
// input events when tracked. A part is kept when its file holds a sample, whatever its writer
// counted: a disk that filled before a fragment was whole leaves bytes but nothing to play.
QList<RecordedPart> RecordEngine::recordedParts(const QList<FinishedFile>& files, const QString& projectDirectory) const {
    QList<RecordedPart> parts;
    for (const FinishedFile& file : files) {
        RecordedPart part{file.source, RecordingFileFinisher::holdsSamples(file.path), std::nullopt};
        if (!part.kept) {
            const Error own = file.status ? mediaError(MediaErrorCode::nothingWritten,
                                                       QStringLiteral("%1 holds no sample").arg(file.path))
                                          : file.status.error();
            // Its own failure first; a part that merely got nothing lost it to the failure that
            // stopped the recording, or else to a stop that came before it delivered.
            if (m_sourceFailures.contains(file.source))
                part.cause = m_sourceFailures.value(file.source);
            else if (!isNothingWritten(own))
                part.cause = own;
            else
                part.cause = m_stopFailure.value_or(own);
        }
        parts.append(part);
    }
    for (auto failed = m_sourceFailures.begin(); failed != m_sourceFailures.end(); ++failed) {
        const bool listed = std::any_of(parts.begin(), parts.end(),
                                        [&](const RecordedPart& part) { return part.source == failed.key(); });
        if (!listed && failed.key() != RecordingSource::mouse)
            parts.append({failed.key(), false, failed.value()});
    }
    if (m_inputTracked) {
        // Events its stop could not save wait in their journal for the next start: not lost.
        const QDir folder(projectDirectory);
        RecordedPart input{RecordingSource::mouse, QFileInfo(folder.filePath(RecordedFileName::mouseData)).size() > 0 ||
                                                       QFileInfo::exists(folder.filePath(InputEventJournal::mouseFileName)),
                           std::nullopt};
        if (!input.kept)
            input.cause = m_sourceFailures.contains(RecordingSource::mouse)
                              ? m_sourceFailures.value(RecordingSource::mouse)
                              : m_stopFailure.value_or(recordError(RecordError::writingFailed,
                                                                   QStringLiteral("the input events were not written")));
        parts.append(input);
    }
    return parts;
}

// The recording's own windows: the control bar, the camera preview and the area's overlay.
void RecordEngine::closeRecorderWindows(WindowRegistry& windows) {
    windows.closeWindow(WindowRegistry::recordingControlBar);
    windows.closeCameraPreview();
    windows.closeWindow(WindowRegistry::areaSelection);
}

// Without a project to open: the sources and the recorder's windows go, the launcher comes back.
void RecordEngine::returnToLauncher() {
    m_audioRecorder.reset();
    cleanup();
    m_currentProjectDirectory.reset();
    m_projectLog.reset();
    if (WindowRegistry* windows = WindowRegistry::shared()) {
        closeRecorderWindows(*windows);
        windows->showMainWindow();
    }
    setState(State::idle);
}

// A recording without a picture of the screen on disk (none came, or the disk was full before the
// first was written) has nothing to edit: its project goes, the launcher comes back as after a
// cancel, and the user is told why.
void RecordEngine::completeFailedStart(const std::optional<Error>& screenCause) {
    const bool screenFailed = screenCause && !isNothingWritten(*screenCause);
    const Error reason = screenFailed           ? *screenCause
                         : !m_problems.isEmpty() ? m_problems.first()
                                                 : recordError(RecordError::synchronizationFailed,
                                                               QStringLiteral("the screen capture delivered no picture"));
    QV_LOG_ERROR("The recording got no frame of the screen, the empty recording is removed: {}", reason.message);
    const std::optional<QString> directory = m_currentProjectDirectory;
    returnToLauncher();
    // The recorder windows go back to idle as after a cancel.
    NotificationCenter::defaultCenter().post(NotificationName::recordingCanceled);
    if (directory)
        discardProject(*directory);
    emit recordingFailed(reason);
}

void RecordEngine::completeCancel(const QList<FinishedFile>& files, const QString& projectDirectory) {
    for (const FinishedFile& file : files) {
        RecordingStateManager::shared().setState(SourceState::notStarted(), file.source);
        if (file.source == RecordingSource::microphone)
            QV_LOG_INFO("Finished writing audio file");
        else if (file.source == RecordingSource::systemAudio)
            QV_LOG_INFO("Finished writing system audio file");
        else if (file.source == RecordingSource::screen)
            QV_LOG_INFO("Finished writing video file");
    }
    returnToLauncher();
    emit recordingCanceled();
    if (!projectDirectory.isEmpty())
        discardProject(projectDirectory);
}

void RecordEngine::discardProject(const QString& projectDirectory) {
    if (const Expected<ProjectInfo> info = readProjectInfo(projectDirectory); !info) {
        QV_LOG_ERROR("Failed to delete temporary recording project: {}", info.error().message);
        return;
    }
    deleteProject(projectDirectory, true).then(this, [](const Status& deleted) {
        if (deleted)
            QV_LOG_INFO("Successfully deleted temporary recording project.");
        else
            QV_LOG_ERROR("Failed to delete temporary recording project: {}", deleted.error().message);
    });
}

void RecordEngine::cleanup() {
    // Sources still running (a set-up that failed half-way) stop before they are dropped.
    if (m_mouseTracker)
        m_mouseTracker->stopTracking();
    m_mouseTracker.reset();
    // A start that failed half-way leaves no microphone behind for the next recording.
    if (m_audioRecorder)
        m_audioRecorder->stopCapture();
    m_audioRecorder.reset();
    if (m_cameraRecorder)
        m_cameraRecorder->stopRecording();
    if (WindowRegistry* windows = WindowRegistry::shared())
        windows->setBlockedWindowsObserver(nullptr);
    if (const std::shared_ptr<ScreenSource> stream = SCContext::stream())
        stream->stop();
    if (const std::shared_ptr<AudioSource> systemAudio = SCContext::systemAudioStream())
        systemAudio->stop();
    openStartGate();
    m_sampleQueue.reset();
    SCContext::setStream(nullptr);
    SCContext::setSystemAudioStream(nullptr);
    SCContext::setScreenTrack(nullptr);
    SCContext::setSystemAudioTrack(nullptr);
    SCContext::setMicTrack(nullptr);
    SCContext::setCameraTrack(nullptr);
    SCContext::resetPauses();
    RecordingPauseState::shared().setPaused(false);
    m_isRecording = false;
    m_currentVideoConfig.reset();
    m_currentRecordingConfig.reset();
    m_session.reset();
    RecordingStateManager::shared().reset();
    allowSleep();
    m_recordingLock.reset();
    if (m_state == State::recording || m_state == State::paused)
        setState(State::idle);
    QV_LOG_INFO("Cleanup completed");
}

bool RecordEngine::finishForTermination(std::chrono::milliseconds timeout) {
    m_finishingForTermination = true;
    if (m_isRecording)
        stopRecording();
    if (m_state == State::stopping || m_state == State::cancelling) {
        QEventLoop loop;
        connect(this, &RecordEngine::stateChanged, &loop, [&loop](State state) {
            if (state == State::idle)
                loop.quit();
        });
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    m_finishingForTermination = false;
    return m_state != State::stopping && m_state != State::cancelling;
}

} // namespace qv

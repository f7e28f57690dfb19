#include "ui/recorder/recording_failure_alerts.h"

#include "base/logging.h"
#include "project/file_path_manager.h"
#include "project/input_event_files.h"
#include "project/localized_text.h"
#include "project/project_assets.h"
#include "project/project_manager.h"
#include "project/video_config.h"
#include "platform/audio/audio_source.h"
#include "platform/media/media_types.h"
#include "platform/x11/screen_source.h"
#include "recording/display_state.h"
#include "recording/record_engine.h"
#include "recording/recording_source.h"
#include "shell/window_manager.h"
#include "ui/common/plain_text.h"
#include "ui/recorder/recording_alerts.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>

namespace qv {
namespace {

// Less free space than this after a failure means the disk ran full: writers keep no reserve.
constexpr qint64 fullDiskMargin = 32 * 1024 * 1024;

// The recorded parts in the order they are named.
struct PartName {
    const char* key;
    RecordingSource source;
};

const PartName partNames[] = {
    {"recorded_part_screen", RecordingSource::screen},
    {"recorded_part_camera", RecordingSource::camera},
    {"recorded_part_microphone", RecordingSource::microphone},
    {"recorded_part_system_audio", RecordingSource::systemAudio},
    {"recorded_part_input", RecordingSource::mouse},
};

// "a, b and c" in the language's own way.
QString joinedParts(const QStringList& parts) {
    if (parts.size() < 2)
        return parts.value(0);
    return parts.mid(0, parts.size() - 1).join(localizedText("list_separator")) + localizedText("list_last_separator") +
           parts.last();
}

const char* sourceFailureKey(const QString& source) {
    if (source == QLatin1String("camera"))
        return "recording_camera_failed";
    if (source == QLatin1String("systemAudio"))
        return "recording_system_audio_failed";
    if (source == QLatin1String("mouse"))
        return "recording_input_failed";
    return "recording_screen_failed";
}

// What the user reads of a failure, by its kind; the English message goes to the log only.
const char* reasonKey(const Error& error) {
    if (isAudioAccessDenied(error))
        return "recording_reason_access_denied";
    if (audioErrorCode(error) == AudioErrorCode::outputGone)
        return "recording_reason_sound_output_gone";
    if (audioErrorCode(error) == AudioErrorCode::deviceGone)
        return "recording_reason_device_gone";
    if (error.domain == QLatin1String(screenCaptureErrorDomain)) {
        if (error.code == int(ScreenCaptureError::regionLeftScreen))
            return "recording_reason_region_left_screen";
        if (error.code == int(ScreenCaptureError::displayLost))
            return "recording_reason_display_lost";
    }
    if (error.domain == QLatin1String(displayErrorDomain) && error.code == int(DisplayError::displayNotFound))
        return "recording_reason_display_not_found";
    if (error.domain == QLatin1String(displayErrorDomain) && error.code == int(DisplayError::areaTooSmall))
        return "recording_reason_area_too_small";
    // The recording only writes files: a file error is a write that failed (the event files).
    if (error.domain == QLatin1String("File"))
        return "recording_reason_write_failed";
    if (error.domain == QLatin1String(mediaErrorDomain)) {
        switch (mediaErrorCode(error)) {
        case MediaErrorCode::diskFull: return "recording_disk_full";
        case MediaErrorCode::writeFailed: return "recording_reason_write_failed";
        case MediaErrorCode::readOnly: return "recording_reason_read_only";
        case MediaErrorCode::accessDenied: return "recording_reason_write_not_permitted";
        case MediaErrorCode::invalidArgument:
        case MediaErrorCode::encoderFailure: return "recording_reason_encoder_failed";
        case MediaErrorCode::nothingWritten: return "recording_reason_nothing_arrived";
        default: return "failure_reason_unknown";
        }
    }
    if (const std::optional<RecordError> kind = recordErrorKind(error)) {
        switch (*kind) {
        case RecordError::setupFailed: return "recording_reason_setup_failed";
        case RecordError::deviceAccessDenied: return "recording_reason_access_denied";
        case RecordError::invalidDevice: return "recording_reason_device_gone";
        case RecordError::configurationFailed: return "recording_reason_format_refused";
        case RecordError::writingFailed: return "recording_reason_write_failed";
        case RecordError::synchronizationFailed: return "recording_reason_nothing_arrived";
        }
    }
    return "failure_reason_unknown";
}

// The file system of the folder, or of the folder above it that exists.
QStorageInfo storageOf(const QString& directory) {
    QStorageInfo storage(FilePathManager::nearestExistingFolder(directory));
    storage.refresh();
    return storage;
}

QString reasonText(const Error& error) {
    if (error.domain == QLatin1String("ProjectManager") && error.code == int(ProjectCreateError::folderNotWritable)) {
        const QString folder = FilePathManager::shared().recordingRootDirectory();
        if (storageOf(folder).isReadOnly())
            return localizedFormat("recording_reason_folder_read_only", {QDir::toNativeSeparators(folder)});
        // A folder we may write to that still takes no project has no room: the alert already
        // says the disk is full, so only what to do is added, never a second cause.
        if (QFileInfo(FilePathManager::nearestExistingFolder(folder)).isWritable() &&
            RecordingFailureAlerts::isDiskFull(folder))
            return localizedText("recording_reason_folder_disk_full");
        return localizedFormat("recording_reason_folder_not_writable", {QDir::toNativeSeparators(folder)});
    }
    return localizedText(reasonKey(error));
}

// Why a part was lost. One that got nothing says what did not arrive; its source is not blamed.
QString lossText(const RecordedPart& part) {
    const Error& cause = *part.cause;
    if (cause.domain == QLatin1String(mediaErrorDomain) && mediaErrorCode(cause) == MediaErrorCode::nothingWritten)
        return localizedText(part.source == RecordingSource::microphone || part.source == RecordingSource::systemAudio
                                 ? "recording_reason_no_sound_before_stop"
                                 : "recording_reason_no_picture_before_stop");
    return reasonText(cause);
}

// The localised names of the parts that are kept (or lost), in a fixed order.
QStringList namesOf(const QList<RecordedPart>& parts, bool kept) {
    QStringList names;
    for (const PartName& name : partNames)
        if (std::any_of(parts.begin(), parts.end(),
                        [&](const RecordedPart& part) { return part.source == name.source && part.kept == kept; }))
            names.append(localizedText(name.key));
    return names;
}

// A paragraph for each cause of loss, with the parts lost to it.
QStringList lostParagraphs(const QList<RecordedPart>& parts) {
    QList<std::pair<QString, QList<RecordedPart>>> byCause;
    for (const RecordedPart& part : parts) {
        if (part.kept || !part.cause)
            continue;
        const QString cause = lossText(part);
        const auto found = std::find_if(byCause.begin(), byCause.end(), [&](const auto& entry) { return entry.first == cause; });
        if (found == byCause.end())
            byCause.append({cause, {part}});
        else
            found->second.append(part);
    }
    QStringList paragraphs;
    for (const auto& [cause, lost] : byCause)
        paragraphs << localizedFormat("recording_parts_lost", {joinedParts(namesOf(lost, false)), cause});
    return paragraphs;
}

bool sameError(const Error& a, const Error& b) {
    return a.domain == b.domain && a.code == b.code && a.message == b.message;
}

bool containsError(const QList<Error>& errors, const Error& error) {
    return std::any_of(errors.begin(), errors.end(), [&](const Error& other) { return sameError(other, error); });
}

// The reasons of the errors, each told once.
QString reasonTexts(const QList<Error>& errors) {
    QStringList texts;
    for (const Error& error : errors) {
        const QString text = reasonText(error);
        if (!texts.contains(text))
            texts.append(text);
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace

RecordingFailureAlerts::RecordingFailureAlerts(RecordEngine& engine, QObject* parent) : QObject(parent), m_engine(engine) {
    connect(&m_engine, &RecordEngine::sourceFailed, this, &RecordingFailureAlerts::sourceFailed);
    connect(&m_engine, &RecordEngine::recordingFailed, this, &RecordingFailureAlerts::recordingFailed);
    connect(&m_engine, &RecordEngine::recordingFinished, this, &RecordingFailureAlerts::recordingFinished);
    connect(&m_engine, &RecordEngine::stateChanged, this, [this](RecordEngine::State state) {
        if (state == RecordEngine::State::idle)
            QTimer::singleShot(0, this, &RecordingFailureAlerts::checkFailedStart);
    });
    connect(&m_engine, &RecordEngine::recordingCanceled, this, [this] {
        m_pendingFailure.reset();
        m_toldProblems.clear();
        m_failedSources.clear();
    });
}

QList<QMessageBox*> RecordingFailureAlerts::alerts() const {
    QList<QMessageBox*> shown;
    for (const QPointer<QMessageBox>& alert : m_alerts)
        if (alert)
            shown.append(alert);
    return shown;
}

QStringList RecordingFailureAlerts::inputNotKept(const QString& projectDirectory) {
    const QDir folder(projectDirectory);
    const bool journalLeft = QFileInfo::exists(folder.filePath(InputEventJournal::mouseFileName));
    const bool eventsSaved = QFileInfo(folder.filePath(RecordedFileName::mouseData)).size() > 0;
    QStringList paragraphs;
    if (journalLeft)
        paragraphs << localizedText("recording_input_saved_later");
    if ((journalLeft || eventsSaved) && QFileInfo(folder.filePath(ProjectAssetName::cursorsFile)).size() == 0)
        paragraphs << localizedText("recording_cursors_not_kept");
    return paragraphs;
}

bool RecordingFailureAlerts::isDiskFull(const QString& directory) {
    // A read-only file system tells no free space (an image or a disc mounted as it is): it is
    // not full, and says so by its own sentence.
    const QStorageInfo storage = storageOf(directory);
    return storage.isValid() && !storage.isReadOnly() && storage.bytesAvailable() < fullDiskMargin;
}

// The parts the running recording still records.
QStringList RecordingFailureAlerts::runningParts() const {
    const std::optional<RecordingConfig> config = m_engine.currentRecordingConfig();
    QStringList parts;
    for (const PartName& part : partNames) {
        if (m_failedSources.contains(recordingSourceName(part.source)))
            continue;
        const bool requested = part.source == RecordingSource::camera        ? config && config->camera.has_value()
                               : part.source == RecordingSource::microphone  ? config && config->microphone.has_value()
                               : part.source == RecordingSource::systemAudio ? config && config->recordSystemAudio
                                                                             : true;
        if (requested)
            parts.append(localizedText(part.key));
    }
    return parts;
}

void RecordingFailureAlerts::sourceFailed(const QString& source, const Error& error) {
    m_failedSources.insert(source);
    m_toldProblems.append(error);
    // The microphone's own alert tells it, with the way to the sound settings.
    if (source == QLatin1String("microphone"))
        return;
    showAlert(localizedText("recording_source_failed_title"),
              {localizedText(sourceFailureKey(source)), reasonTexts({error}),
               localizedFormat("recording_goes_on_with", {joinedParts(runningParts())})},
              true);
}

void RecordingFailureAlerts::recordingFailed(const Error& error) {
    QV_LOG_WARNING("The recording failed: {}", error.message);
    m_pendingFailure = error;
    if (m_engine.state() == RecordEngine::State::idle)
        QTimer::singleShot(0, this, &RecordingFailureAlerts::checkFailedStart);
}

// A failure that no finished recording followed: the start failed and nothing was kept.
void RecordingFailureAlerts::checkFailedStart() {
    if (!m_pendingFailure || m_engine.state() != RecordEngine::State::idle)
        return;
    const Error failure = *std::exchange(m_pendingFailure, std::nullopt);
    m_toldProblems.clear();
    m_failedSources.clear();
    QStringList paragraphs;
    if (isDiskFull(FilePathManager::shared().recordingRootDirectory()))
        paragraphs << localizedText("recording_disk_full");
    paragraphs << localizedText("recording_nothing_recorded") << reasonTexts({failure});
    paragraphs.removeDuplicates();
    showAlert(localizedText("recording_start_failed_title"), paragraphs, false);
}

void RecordingFailureAlerts::recordingFinished(const QString& projectDirectory, const QList<Error>& problems,
                                               const QList<RecordedPart>& parts) {
    const std::optional<Error> failure = std::exchange(m_pendingFailure, std::nullopt);
    // A part lost to a cause told while recording (a device removed) is named again only in an
    // alert that comes for something else.
    QList<Error> losses;
    bool untoldLoss = false;
    for (const RecordedPart& part : parts) {
        if (part.kept || !part.cause)
            continue;
        losses.append(*part.cause);
        untoldLoss = untoldLoss || !containsError(m_toldProblems, *part.cause);
    }
    QList<Error> untold;
    for (const Error& problem : problems)
        if (!containsError(m_toldProblems, problem) && !(failure && sameError(problem, *failure)) &&
            !containsError(untold, problem) && !containsError(losses, problem))
            untold.append(problem);
    m_toldProblems.clear();
    m_failedSources.clear();
    if (!failure && untold.isEmpty() && !untoldLoss)
        return;

    // What is kept, then each part lost with its cause, then what else went wrong.
    const QStringList kept = namesOf(parts, true);
    QStringList paragraphs;
    if (failure)
        paragraphs << localizedText(isDiskFull(projectDirectory) ? "recording_disk_full" : "recording_error_stopped");
    if (kept.isEmpty())
        paragraphs << localizedText("recording_nothing_kept");
    else
        paragraphs << localizedFormat(failure ? "recording_kept_parts" : "recording_saved_parts", {joinedParts(kept)});
    paragraphs << lostParagraphs(parts);
    paragraphs << inputNotKept(projectDirectory);
    if (failure)
        untold.prepend(*failure);
    paragraphs << reasonTexts(untold);
    paragraphs.removeDuplicates();
    showAlert(localizedText(failure ? "recording_stopped_title" : "recording_problems_title"), paragraphs, false);
}

QMessageBox* RecordingFailureAlerts::showAlert(const QString& title, const QStringList& paragraphs, bool duringRecording) {
    // One during a recording stands beside the control bar and is left out of the recording.
    QMessageBox* box = duringRecording ? new ControlBarAlert(title)
                                       : new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"), title);
    QStringList shown = paragraphs;
    shown.removeAll(QString());
    box->setInformativeText(shown.join(QStringLiteral("\n\n")));
    // Folders and parts are named in it.
    showPlainTexts(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->addButton(localizedText("ok"), QMessageBox::AcceptRole);
    m_alerts.removeAll(nullptr);
    m_alerts.append(box);
    WindowManager::shared().showInFront(box);
    return box;
}

} // namespace qv

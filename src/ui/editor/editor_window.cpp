#include "ui/editor/editor_window.h"

#include "base/logging.h"
#include "base/memory_allocator.h"
#include "base/notification_center.h"
#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "project/file_path_manager.h"
#include "project/localized_text.h"
#include "project/project_deletion.h"
#include "project/project_logger.h"
#include "project/project_manager.h"
#include "shell/menu_manager.h"
#include "shell/recent_files_manager.h"
#include "ui/editor/editor_key_commands.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_overlays.h"
#include "ui/editor/editor_scene_loading.h"
#include "ui/editor/file_operation_failure_text.h"
#include "ui/editor/scene_load_error.h"
#include "export/preview_frame_loader.h"
#include "export/preview_frame_renderer.h"
#include "ui/common/content_scroll_area.h"
#include "ui/common/destructive_question.h"
#include "ui/common/not_opened_alert.h"
#include "ui/common/plain_text.h"
#include "ui/common/window_surface.h"
#include "ui/editor/editor_title_bar.h"
#include "ui/timeline/playback_controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

namespace qv {

namespace {

SceneEnvironment& sharedSceneEnvironment() {
    static SceneEnvironment environment;
    return environment;
}

// What became of the file, and what the project goes without (the screen video's own words say it).
QString mediaProblemText(const MediaProblem& problem) {
    const char* kind = "media_file_unreadable";
    switch (problem.kind) {
    case MediaProblem::Kind::Missing: kind = "media_file_missing"; break;
    case MediaProblem::Kind::Unreadable: kind = "media_file_unreadable"; break;
    case MediaProblem::Kind::NoVideo: kind = "media_file_no_video"; break;
    case MediaProblem::Kind::CutShort: kind = "media_file_cut_short"; break;
    }
    const char* loss = nullptr;
    switch (problem.source) {
    case MediaProblem::Source::ScreenVideo: break;
    case MediaProblem::Source::CameraVideo: loss = "media_loss_camera"; break;
    case MediaProblem::Source::MicrophoneAudio: loss = "media_loss_microphone"; break;
    case MediaProblem::Source::SystemAudio: loss = "media_loss_system_audio"; break;
    case MediaProblem::Source::MouseEvents: loss = "media_loss_mouse_events"; break;
    case MediaProblem::Source::KeyboardEvents: loss = "media_loss_keyboard_events"; break;
    case MediaProblem::Source::CursorShapes: loss = "media_loss_cursor_shapes"; break;
    }
    if (!loss)
        return localizedText(kind);
    return localizedFormat("media_file_problem_and_loss", {localizedText(kind), localizedText(loss)});
}

// Missing files are told as missing: the screen video's (which is the recording itself), or
// some, alone or with others that cannot be read.
const char* mediaProblemsTitle(const QList<MediaProblem>& problems) {
    bool missing = false;
    bool unreadable = false;
    for (const MediaProblem& problem : problems) {
        const bool isMissing = problem.kind == MediaProblem::Kind::Missing;
        if (isMissing && problem.source == MediaProblem::Source::ScreenVideo)
            return "recording_missing";
        (isMissing ? missing : unreadable) = true;
    }
    if (!missing)
        return "recording_partly_unreadable";
    return unreadable ? "recording_partly_missing_or_unreadable" : "recording_partly_missing";
}

// Where a cut-short file's pictures stop, else the system's or the decoder's own words.
QString mediaProblemDetail(const MediaProblem& problem) {
    if (problem.kind == MediaProblem::Kind::CutShort)
        return localizedFormat("media_detail_cut_short", {QString::number(problem.lastPicture, 'f', 1),
                                                          QString::number(problem.duration, 'f', 1)});
    return problem.detail.isEmpty() ? QString()
                                    : localizedFormat("failure_system_words", {localizedSystemReason(problem.detail)});
}

// A note told once the editor has closed (and the launcher, if it comes, is back), so that
// nothing of ours covers it, with Copy Path for the folder it names.
void showNoteAfterClosing(const QString& objectName, const QString& text, const QString& path) {
    auto* note = new QMessageBox(QMessageBox::Warning, localizedText("file_operation_error"), text, QMessageBox::NoButton);
    showPlainTexts(*note);
    note->setObjectName(objectName);
    note->setAttribute(Qt::WA_DeleteOnClose);
    addCopyButton(*note, QDir::toNativeSeparators(path));
    note->setEscapeButton(note->addButton(localizedText("ok"), QMessageBox::AcceptRole));
    note->setWindowModality(Qt::NonModal);
    QTimer::singleShot(0, note, [note] { WindowManager::shared().showInFront(note); });
}

// Where the rest of a deleted project lies.
void showLeftOverNote(const Error& error) {
    showNoteAfterClosing(QStringLiteral("deletionLeftOverNote"), deletionFailureText(error), error.path);
}

} // namespace

void EditorWindow::setDefaultSceneEnvironment(SceneEnvironment environment) {
    sharedSceneEnvironment() = std::move(environment);
}

SceneEnvironment EditorWindow::defaultSceneEnvironment() {
    return sharedSceneEnvironment();
}

QWidget* EditorWindow::make(const QString& projectDirectory, const std::optional<QString>& originalFile,
                           const QString& displayName) {
    return new EditorWindow(projectDirectory, originalFile, displayName);
}

EditorWindow::EditorWindow(QString projectDirectory, std::optional<QString> originalFile, const QString& projectName,
                           SceneEnvironment environment, QWidget* parent)
    : QWidget(parent), m_projectDirectory(std::move(projectDirectory)), m_originalFile(std::move(originalFile)),
      m_identifier(WindowManager::projectIdentifier(m_projectDirectory)),
      m_projectName(projectName.isEmpty()
                        ? ProjectManager::resolveDisplayProjectName(m_projectDirectory, m_originalFile)
                        : projectName),
      m_environment(std::move(environment)), m_history(new EditHistoryManager(this)),
      m_model(new TimelineViewModel(0, nullptr, m_identifier, m_projectDirectory, m_originalFile, this)),
      m_stack(new QStackedLayout(this)), m_loadingOverlay(new LoadingOverlay(this)),
      m_failureView(new LoadFailureView(this)), m_previewRenderer(new PreviewFrameRenderer(this)), m_keys(new EditorKeyCommands(*this, *m_model, *m_history)) {
    // The scene loads on a worker while the window is built, shown and first painted.
    m_stack->addWidget(m_loadingOverlay);
    m_stack->addWidget(m_failureView);
    ensureSceneLoaded(false);
    setObjectName(QStringLiteral("editorWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(EditorMetrics::minimumWidth, EditorMetrics::minimumHeight);
    resize(1280, 800);
    setWindowTitle(packageDisplayName(m_projectName));
    m_model->setEditHistoryManager(m_history);
    // The project's own log file receives the editor's lines while the window is open.
    m_projectLog = ProjectLogger::shared().logger(m_projectDirectory);
    if (ProjectManager::shared().hasCachedVideoConfig(m_projectDirectory))
        m_model->setDuration(ProjectManager::shared().videoConfig(m_projectDirectory)->duration);

    m_stack->setMenuBar(MenuManager::shared().makeMenuBar(this));
    connect(m_failureView, &LoadFailureView::retryRequested, this, [this] { ensureSceneLoaded(true); });

    NotificationCenter::defaultCenter().addObserver(NotificationName::showExitConfirmation, this,
                                                    [this](const Notification& n) { handleExitConfirmationRequest(n); });
    connect(m_model, &TimelineViewModel::mainWindowRequested, this, [] { WindowManager::shared().showMainWindow(); });
    connect(m_model, &TimelineViewModel::closeWindowRequested, this, [this](const QString& identifier) {
        if (identifier == m_identifier)
            closeThisWindow();
    });
    connect(m_model, &TimelineViewModel::projectDeletionFailed, this, [this](const Error& error) {
        if (ProjectDeletionError::leftItsPlace(error)) {
            showLeftOverNote(error); // the editor closes: its project has gone
            return;
        }
        keepProjectLog();
        showAlert(deletionFailureText(error), deletionFailurePath(error));
    });
}

EditorWindow::~EditorWindow() {
    endCloseQuestion(true);
    // The preview and the title bar read the view model: they go first.
    delete m_layout;
    m_layout = nullptr;
    // The decoded frames, pictures and buffers of this editor leave free holes in the allocator's
    // arenas that it would keep for good.
    releaseFreeMemoryAfterThisTurn();
}

void EditorWindow::setLoadState(LoadState state) {
    m_loadState = state;
    // The keyboard starts on the page's first action: Play (which Space and Return both press)
    // or Retry. Given by the program, not by Tab, the focus leaves Space to playback.
    if (state == LoadState::failed) {
        m_stack->setCurrentWidget(m_failureView);
        m_failureView->retryButton().setFocus(Qt::OtherFocusReason);
    } else if (state == LoadState::loaded && m_layout) {
        m_stack->setCurrentWidget(m_layoutArea);
        if (auto* playback = m_layout->timelineArea().findChild<PlaybackControls*>())
            playback->playPauseButton().setFocus(Qt::OtherFocusReason);
    } else {
        m_stack->setCurrentWidget(m_loadingOverlay);
    }
    emit loadStateChanged(state);
}

void EditorWindow::ensureSceneLoaded(bool force) {
    if (!force && (m_scene || m_loadState == LoadState::loading))
        return;
    m_loadError.clear();
    setLoadState(LoadState::loading);
    m_loadTimer.start();
    // The project's video parameters are read once per run: a project opened again, or just
    // recorded, uses the cached object.
    ProjectManager& projects = ProjectManager::shared();
    const VideoConfigPtr cached =
        projects.hasCachedVideoConfig(m_projectDirectory) ? projects.videoConfig(m_projectDirectory) : nullptr;
    EditorSceneLoad load = loadEditorScene(m_projectDirectory, m_originalFile, m_environment, cached);
    prefetchPreviewFrames(cached, load.mediaFinished);
    load.scene
        .then(this, [this](std::shared_ptr<Scene3D> scene) {
            if (!ProjectManager::shared().hasCachedVideoConfig(m_projectDirectory))
                ProjectManager::shared().cacheVideoConfig(m_projectDirectory, scene->videoConfig());
            installScene(std::move(scene));
        })
        .onFailed(this, [this](const std::exception& error) {
            m_loadError = QString::fromUtf8(error.what());
            QV_LOG_ERROR("The project could not be loaded: {}", m_loadError);
            m_failureView->setFailure(sceneLoadErrorOf(error));
            setLoadState(LoadState::failed);
        });
}

// The preview's first frames (at the start of the recording, where an editor opens) decode while
// the scene loads, once the recorded files may be read; the preview takes the loaders over.
void EditorWindow::prefetchPreviewFrames(const VideoConfigPtr& cachedConfig, QFuture<void> mediaFinished) {
    VideoConfig::FilePaths paths = cachedConfig ? cachedConfig->filePaths : VideoConfig::FilePaths();
    if (paths.projectDirectory != m_projectDirectory)
        paths.setProjectDirectory(m_projectDirectory);
    const double exportFrameRate = PreviewFrameLoader::storedExportFrameRate();
    m_screenFrames = std::make_unique<PreviewFrameLoader>(paths.videoPath(), exportFrameRate);
    QV_LOG_VERBOSE("cameraVideoURL: {}", QUrl::fromLocalFile(paths.cameraVideoPath()).toString());
    m_cameraFrames = std::make_unique<PreviewFrameLoader>(paths.cameraVideoPath(), exportFrameRate);
    mediaFinished.then(this, [screen = QPointer(m_screenFrames.get()), camera = QPointer(m_cameraFrames.get())] {
        for (PreviewFrameLoader* loader : {screen.data(), camera.data()})
            if (loader && !loader->requestedTime())
                loader->request(0);
    });
}

void EditorWindow::installScene(std::shared_ptr<Scene3D> scene) {
    scene->update(scene->currentPlaybackTime());
    m_scene = std::move(scene);
    emit m_model->changed();
    m_model->setScene(m_scene);
    m_model->setDuration(m_scene->videoConfig()->duration, true);

    const qint64 sceneMs = m_loadTimer.elapsed();
    // Every load builds the ready editor anew, preview included, in turns of the event loop
    // from timers (a zero delay would post them, to run before anything else waiting): the
    // title bar, then the rest, then it is shown. The window's input, timers and paints come
    // between, where the whole building and the first paint would otherwise hold its thread as
    // one. The title bar is the window's hidden child until the layout takes it.
    // A recording no editor has saved shows no opened file, however it was opened.
    auto* titleBar = new EditorTitleBar(*m_model, *m_history, m_projectName,
                                        isNewRecording() ? std::nullopt : m_originalFile, m_environment, this);
    connect(titleBar, &EditorTitleBar::renamed, this, &EditorWindow::rename);
    titleBar->nameEditor().setNamesInUse([this] { return namesShownElsewhere(); });
    connect(titleBar, &EditorTitleBar::revealSourceFileRequested, this, &EditorWindow::revealProject);
    connect(titleBar, &EditorTitleBar::exportingChanged, this, [this](bool exporting) {
        m_exporting = exporting;
        if (!exporting)
            for (const auto& ended : std::exchange(m_exportWaiters, {}))
                ended();
    });
    QTimer::singleShot(1, this, [this, titleBar, scene = m_scene, sceneMs] {
        if (m_scene != scene) {
            delete titleBar;  // a newer load builds its own
            return;
        }
        ContentScrollArea* old = m_layoutArea;
        m_layout = new EditorLayout(*m_model, m_scene, titleBar, *m_previewRenderer,
                                    PreviewFrameSources{std::move(m_screenFrames), std::move(m_cameraFrames)}, this);
        // A screen smaller than the editor scrolls it.
        m_layoutArea = new ContentScrollArea(m_layout, this);
        m_stack->addWidget(m_layoutArea);
        if (old) {
            m_stack->removeWidget(old);
            old->deleteLater();
        }
        QTimer::singleShot(1, this, [this, layout = m_layout, sceneMs] {
            if (m_layout != layout)
                return;
            setLoadState(LoadState::loaded);
            QV_LOG_INFO("The editor is ready {} ms after its load began (scene {} ms)", m_loadTimer.elapsed(), sceneMs);
            scheduleSceneRefreshes();
            showMediaProblems(m_scene->mediaProblems());
        });
    });
}

// The editor shows what it could read; what it could not is named, file by file, with what
// the project goes without.
void EditorWindow::showMediaProblems(const QList<MediaProblem>& problems) {
    delete m_mediaProblemAlert;
    if (problems.isEmpty())
        return;
    QStringList lines;
    for (const MediaProblem& problem : problems)
        lines.append(QFileInfo(problem.path).fileName() + QStringLiteral(": ") + mediaProblemText(problem));
    m_mediaProblemAlert = new QMessageBox(QMessageBox::Warning, localizedText(mediaProblemsTitle(problems)),
                                          lines.join(QLatin1Char('\n')), QMessageBox::NoButton, this);
    showPlainTexts(*m_mediaProblemAlert);
    m_mediaProblemAlert->setObjectName(QStringLiteral("mediaProblemAlert"));
    m_mediaProblemAlert->setAttribute(Qt::WA_DeleteOnClose);
    QStringList details;
    for (const MediaProblem& problem : problems)
        if (const QString detail = mediaProblemDetail(problem); !detail.isEmpty())
            details.append(problem.path + QStringLiteral(": ") + detail);
    if (!details.isEmpty())
        m_mediaProblemAlert->setDetailedText(details.join(QLatin1Char('\n')));
    m_mediaProblemAlert->addButton(localizedText("ok"), QMessageBox::AcceptRole);
    // After an alert already shown (the end of the recording told), not hidden under it.
    WindowManager::shared().showAfterModals(m_mediaProblemAlert, [alert = m_mediaProblemAlert] { alert->open(); });
}

void EditorWindow::scheduleSceneRefreshes() {
    // The first frames arrive over the first second; each refresh draws what is there.
    for (int delay : {0, 100, 200, 500, 700, 1000})
        QTimer::singleShot(delay, this, [this] {
            if (const auto scene = m_model->scene())
                scene->refreshView();
        });
}

void EditorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window is large: its surface's pages are mapped while the window waits for its first
    // paint, and its paints do not wait for the X server to copy the one before.
    prepareWindowSurface(*this);
    paceWindowPaints(*this);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    if (m_forceClosed) {
        event->accept();
        endCloseQuestion(true);
        return;
    }
    event->ignore();
    requestClose();
}

void EditorWindow::requestClose() {
    NotificationCenter::defaultCenter().post(NotificationName::showExitConfirmation, {},
                                             {{QStringLiteral("identifier"), m_identifier}});
}

void EditorWindow::handleExitConfirmationRequest(const Notification& notification) {
    // Nothing to ask while an export, a save or a discard runs, nor once the window is closing.
    if (m_exporting || isProcessingFileOperation() || m_forceClosed)
        return;
    const QVariant identifier = notification.userInfo.value(QStringLiteral("identifier"));
    if (identifier.typeId() != QMetaType::QString || identifier.toString() != m_identifier)
        return;
    showExitConfirmation();
}

void EditorWindow::showExitConfirmation() {
    if (m_exitConfirmation) {
        m_exitConfirmation->raise();
        return;
    }
    const bool newProject = isNewRecording();
    m_exitConfirmation = new QMessageBox(
        QMessageBox::Question, localizedText(newProject ? "confirm_exit_new_project" : "confirm_exit_existing_file"),
        localizedText(newProject ? "exit_new_project_message" : "exit_existing_file_message"), QMessageBox::NoButton,
        this);
    m_exitConfirmation->setObjectName(QStringLiteral("exitConfirmation"));
    m_exitConfirmation->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* discard = m_exitConfirmation->addButton(
        localizedText(newProject ? "dont_save_project" : "discard_changes"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discardButton"));
    QPushButton* save =
        m_exitConfirmation->addButton(localizedText(newProject ? "save_project" : "save_changes"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("saveButton"));
    QPushButton* cancel = m_exitConfirmation->addButton(localizedText("cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    guardDestructiveAnswers(*m_exitConfirmation, save);
    // However the question ends (a button, Escape, the window manager's close), anything but
    // save or discard keeps the window.
    QMessageBox* question = m_exitConfirmation;
    connect(question, &QMessageBox::finished, this, [this, question, discard, save] {
        const QAbstractButton* button = question->clickedButton();
        if (button == save) {
            saveAndClose();
        } else if (button == discard) {
            discardAndClose();
        } else {
            endCloseQuestion(false);
        }
    });
    m_exitConfirmation->open();
}

bool EditorWindow::isNewRecording() const {
    // A recording whose scene was saved is the user's project, also where its folder could not
    // be moved: closing it again never offers to delete it.
    if (m_sceneSaved)
        return false;
    // Until its scene has read "project.json", the way the window was opened tells.
    return m_scene ? m_scene->isNewRecording() : !m_originalFile;
}

void EditorWindow::reportProgress(double fraction, const char* key) {
    if (m_overlay)
        m_overlay->setProgress(fraction, localizedText(key));
}

void EditorWindow::saveAndClose() {
    if (isProcessingFileOperation())
        return;
    m_overlay = new FileOperationOverlay(this);
    m_overlay->show();
    m_overlay->raise();
    reportProgress(0, "saving_project");
    QTimer::singleShot(0, this, &EditorWindow::performSave);
}

void EditorWindow::performSave() {
    reportProgress(0.05, "saving_scene_config");
    if (const auto scene = m_model->scene()) {
        const SceneSaveStatus saved = ProjectManager::shared().saveSceneConfig(scene->makeSceneConfig(), m_projectDirectory);
        m_sceneSaved = m_sceneSaved || saved || saved.failedStep() != SceneSaveStatus::Step::settings;
        if (!saved) {
            failFileOperation(sceneSaveFailureText(saved, m_projectDirectory), saved.error(), m_projectDirectory);
            return;
        }
    }
    reportProgress(0.3, "saving_scene_config");
    reportProgress(0.35, "repackaging_project");
    reportProgress(0.55, "repackaging_project");
    // Moving the folder may copy it to another disk: off the main thread.
    const QString directory = m_projectDirectory;
    const std::optional<QString> originalFile = m_originalFile;
    const QString name = m_projectName;
    QtConcurrent::run([directory, originalFile, name] {
        return FilePathManager::shared().finalizeProjectPackage(directory, originalFile, name);
    }).then(this, [this, directory](Expected<SavedPackage> package) {
        if (!package) {
            failFileOperation(folderNotPlacedText(directory, package.error()), package.error(), directory);
            return;
        }
        // The log is kept by folder: a moved project opens its log anew where it now is.
        if (ProjectManager::cacheKey(package->location) != ProjectManager::cacheKey(directory)) {
            ProjectLogger::shared().closeLogger(directory);
            NotificationCenter::defaultCenter().post(NotificationName::projectFolderRemoved, directory);
        }
        if (const std::optional<Error>& leftOver = package->leftOver) {
            QV_LOG_ERROR("The project was saved in {}, but its earlier copy is left in {}: {}", package->location,
                         leftOver->path, leftOver->description());
            showNoteAfterClosing(QStringLiteral("earlierCopyLeftNote"), earlierCopyLeftText(package->location, *leftOver),
                                 leftOver->path);
        }
        WindowManager::shared().addRecentFile(package->location);
        reportProgress(0.8, "repackaging_project");
        reportProgress(0.85, "cleanup_and_close");
        reportProgress(1.0, "save_completed");
        finishFileOperation();
    });
}

void EditorWindow::discardAndClose() {
    if (isProcessingFileOperation())
        return;
    m_overlay = new FileOperationOverlay(this);
    m_overlay->show();
    m_overlay->raise();
    reportProgress(0, "deleting_project_files");
    QPointer<EditorWindow> self(this);
    deleteProject(m_projectDirectory, isNewRecording(),
                  [self](double fraction, const QString& text) {
                      QMetaObject::invokeMethod(
                          self, [self, fraction, text] {
                              if (self && self->m_overlay)
                                  self->m_overlay->setProgress(fraction, text);
                          },
                          Qt::QueuedConnection);
                  })
        .then(this, [this](Status deleted) {
            if (deleted) {
                finishFileOperation();
            } else if (ProjectDeletionError::leftItsPlace(deleted.error())) {
                QV_LOG_ERROR("file_deletion_failed: {}", deleted.error().description());
                showLeftOverNote(deleted.error());
                finishFileOperation();
            } else {
                keepProjectLog();
                failFileOperation(deletionFailureText(deleted.error()), deleted.error(), deletionFailurePath(deleted.error()));
            }
        });
}

void EditorWindow::finishFileOperation() {
    delete m_overlay;
    ProjectManager::shared().removeVideoConfig(m_projectDirectory);
    emit fileOperationFinished(true);
    closeThisWindow();
}

void EditorWindow::keepProjectLog() {
    // The deletion closed the log before it tried; the project stayed, and so does its log.
    m_projectLog = ProjectLogger::shared().logger(m_projectDirectory);
}

void EditorWindow::failFileOperation(const QString& message, const Error& error, const QString& pathToCopy) {
    delete m_overlay;
    QV_LOG_ERROR("File operation failed: {}", error.description());
    showAlert(message, QDir::toNativeSeparators(pathToCopy));
    emit fileOperationFinished(false);
    endCloseQuestion(false);
}

void EditorWindow::whenCloseQuestionEnds(std::function<void(bool closed)> ended) {
    m_closeQuestionWaiters.push_back(std::move(ended));
}

void EditorWindow::endCloseQuestion(bool closed) {
    for (const auto& ended : std::exchange(m_closeQuestionWaiters, {}))
        ended(closed);
}

void EditorWindow::showAlert(const QString& message, const QString& pathToCopy) {
    delete m_fileOperationAlert;
    m_fileOperationAlert = new QMessageBox(QMessageBox::Warning, localizedText("file_operation_error"), message,
                                           QMessageBox::NoButton, this);
    showPlainTexts(*m_fileOperationAlert);
    m_fileOperationAlert->setObjectName(QStringLiteral("fileOperationAlert"));
    m_fileOperationAlert->setAttribute(Qt::WA_DeleteOnClose);
    if (!pathToCopy.isEmpty())
        addCopyButton(*m_fileOperationAlert, pathToCopy);
    m_fileOperationAlert->setEscapeButton(m_fileOperationAlert->addButton(localizedText("ok"), QMessageBox::AcceptRole));
    m_fileOperationAlert->open();
}

void EditorWindow::closeThisWindow() {
    m_forceClosed = true;
    WindowManager& registry = WindowManager::shared();
    if (registry.window(m_identifier) == this)
        registry.closeWindow(m_identifier);
    else
        close();
}

void EditorWindow::rename(const QString& name) {
    m_projectName = name;
    // This editor's own title: another window may be the active one.
    setWindowTitle(packageDisplayName(name));
}

QStringList EditorWindow::namesShownElsewhere() const {
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto* editor = qobject_cast<const EditorWindow*>(window);
        if (editor && editor != this && !editor->m_forceClosed)
            names << editor->projectName();
    }
    // This project's own entry is listed under its folder's name (or its package's).
    const QString package = WindowManager::projectIdentifier(m_originalFile.value_or(m_projectDirectory));
    for (const RecentFile& entry : RecentFilesManager::shared().recentFiles()) {
        const QString identifier = WindowManager::projectIdentifier(entry.url.toLocalFile());
        if (identifier != m_identifier && identifier != package)
            names << entry.name;
    }
    return names;
}

void EditorWindow::revealProject() {
    revealOrShowPath(m_originalFile.value_or(m_projectDirectory), this);
}

} // namespace qv

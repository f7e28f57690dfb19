#pragma once

#include "project/project_logger.h"
#include "scene/scene3d.h"
#include "shell/window_manager.h"
#include "ui/editor/editor_overlays.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;

namespace qv {

class ContentScrollArea;
class EditHistoryManager;
class EditorKeyCommands;
class EditorLayout;
class PreviewFrameLoader;
class PreviewFrameRenderer;
class TimelineViewModel;
struct Notification;

// The window of one project: its edit history and timeline view model for the window's
// lifetime, its scene once loaded (built off the main thread behind the loading overlay, with a
// retry view when it fails), the ready editor (EditorLayout) and the close flow: the close
// button never closes the window by itself, it raises the exit confirmation, whose answers save
// the project into its named package or discard it, with a progress overlay, and only then
// close the window. While an export, a save or a discard runs, close requests are ignored.
//
// The window is known by one identifier, computed when it opens (the registry's project
// identifier): the registry key, the close requests, the save, the discard and the closing all
// use it, even after a save has moved the folder.
class EditorWindow : public QWidget, public ForceClosable, public AsksBeforeClosing {
    Q_OBJECT
public:
    enum class LoadState { empty, loading, loaded, failed };

    EditorWindow(QString projectDirectory, std::optional<QString> originalFile, const QString& projectName,
                 SceneEnvironment environment = defaultSceneEnvironment(), QWidget* parent = nullptr);
    ~EditorWindow() override;

    // The editor window maker the application installs in the window registry
    // (WindowManager::setProjectWindowMaker); an empty name takes the project's display name.
    static QWidget* make(const QString& projectDirectory, const std::optional<QString>& originalFile,
                         const QString& displayName);

    // What the application gives every editor's scene (its watermark and background libraries).
    static void setDefaultSceneEnvironment(SceneEnvironment environment);
    static SceneEnvironment defaultSceneEnvironment();

    const QString& identifier() const { return m_identifier; }
    const QString& projectDirectory() const { return m_projectDirectory; }
    const std::optional<QString>& originalFile() const { return m_originalFile; }
    const QString& projectName() const { return m_projectName; }
    TimelineViewModel& timelineViewModel() const { return *m_model; }
    EditHistoryManager& editHistory() const { return *m_history; }
    std::shared_ptr<Scene3D> scene() const { return m_scene; }
    LoadState loadState() const { return m_loadState; }
    const QString& loadError() const { return m_loadError; }
    bool isExporting() const { return m_exporting; }
    bool isProcessingFileOperation() const { return m_overlay != nullptr; }

    EditorLayout* editorLayout() const { return m_layout; }
    LoadFailureView& loadFailureView() const { return *m_failureView; }
    QMessageBox* exitConfirmation() const { return m_exitConfirmation; }
    QMessageBox* fileOperationAlert() const { return m_fileOperationAlert; }
    // Names the recorded files that could not be read, if any; open beside the loaded editor.
    QMessageBox* mediaProblemAlert() const { return m_mediaProblemAlert; }
    FileOperationOverlay* fileOperationOverlay() const { return m_overlay; }

    // Loads the scene unless one is there or loading (force: load again).
    void ensureSceneLoaded(bool force = false);
    // The close button: asks the window holding this identifier for its exit confirmation.
    void requestClose();
    void saveAndClose();
    void discardAndClose();
    // The next close goes through without asking (the registry's forced close).
    void markForceClosed() override { m_forceClosed = true; }
    // The exit confirmation is open, or the save or discard it started runs.
    bool isCloseInQuestion() const override { return m_exitConfirmation || isProcessingFileOperation(); }
    void whenCloseQuestionEnds(std::function<void(bool closed)> ended) override;
    QString exportKeepingOpen() const override { return m_exporting ? m_projectName : QString(); }
    void whenExportEnds(std::function<void()> ended) override { m_exportWaiters.push_back(std::move(ended)); }
    // Shows the opened file, or the project folder, in the file manager; says so, with the path,
    // when nothing on the desktop can.
    void revealProject();

signals:
    void loadStateChanged(qv::EditorWindow::LoadState state);
    // A save or discard ended; on failure the alert is open and the window stays.
    void fileOperationFinished(bool succeeded);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setLoadState(LoadState state);
    void installScene(std::shared_ptr<Scene3D> scene);
    void prefetchPreviewFrames(const VideoConfigPtr& cachedConfig, QFuture<void> mediaFinished);
    void scheduleSceneRefreshes();
    void handleExitConfirmationRequest(const Notification& notification);
    // A recording no editor has saved: its close asks to save or delete it.
    bool isNewRecording() const;
    void showExitConfirmation();
    void performSave();
    void reportProgress(double fraction, const char* key);
    void finishFileOperation();
    // The alert's Copy Path copies `pathToCopy`, when there is one.
    void failFileOperation(const QString& message, const Error& error, const QString& pathToCopy);
    void keepProjectLog();
    // With a path, the alert also copies it (Copy Path).
    void showAlert(const QString& message, const QString& pathToCopy = {});
    void showMediaProblems(const QList<MediaProblem>& problems);
    void closeThisWindow();
    void endCloseQuestion(bool closed);
    void rename(const QString& name);
    // The names the other open editors and the recent projects show, for the rename's check.
    QStringList namesShownElsewhere() const;

    QString m_projectDirectory;
    std::optional<QString> m_originalFile;
    bool m_sceneSaved = false;
    QString m_identifier;
    QString m_projectName;
    ProjectLogHandle m_projectLog;
    SceneEnvironment m_environment;
    EditHistoryManager* m_history;
    TimelineViewModel* m_model;
    std::shared_ptr<Scene3D> m_scene;
    LoadState m_loadState = LoadState::empty;
    QElapsedTimer m_loadTimer;
    QString m_loadError;
    bool m_exporting = false;
    std::vector<std::function<void()>> m_exportWaiters;
    bool m_forceClosed = false;

    QStackedLayout* m_stack;
    LoadingOverlay* m_loadingOverlay;
    LoadFailureView* m_failureView;
    // Made with the window: its context and programs are ready by the time the scene is.
    PreviewFrameRenderer* m_previewRenderer;
    // The preview's frame loaders of the current load, until its preview takes them over.
    std::unique_ptr<PreviewFrameLoader> m_screenFrames;
    std::unique_ptr<PreviewFrameLoader> m_cameraFrames;
    EditorLayout* m_layout = nullptr;
    ContentScrollArea* m_layoutArea = nullptr;
    EditorKeyCommands* m_keys;
    QPointer<FileOperationOverlay> m_overlay;
    QPointer<QMessageBox> m_exitConfirmation;
    QPointer<QMessageBox> m_fileOperationAlert;
    QPointer<QMessageBox> m_mediaProblemAlert;
    std::vector<std::function<void(bool)>> m_closeQuestionWaiters;
};

} // namespace qv

#pragma once

#include "scene/scene3d.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QToolButton;

namespace qv {

class EditHistoryManager;
class ExportButton;
class ProjectNameEditor;
class ShortcutHoverPopover;
class TimelineViewModel;
struct ExportResult;

// The 40-pixel bar across the top of the editor: the project name with its rename control in
// the middle; on the right the source-file button, delete-and-record-again, undo and redo, and
// the export button. It starts exports (the export scenes are built off the main thread) and
// follows only the exports it started: their progress, and at the end the file revealed once
// in the file manager, or the error shown.
class EditorTitleBar : public QWidget {
    Q_OBJECT
public:
    EditorTitleBar(TimelineViewModel& model, EditHistoryManager& history, const QString& projectName,
                   const std::optional<QString>& originalFile, SceneEnvironment environment,
                   QWidget* parent = nullptr);

    ProjectNameEditor& nameEditor() const { return *m_nameEditor; }
    ExportButton& exportButton() const { return *m_exportButton; }
    QToolButton& undoButton() const { return *m_undo; }
    QToolButton& redoButton() const { return *m_redo; }
    ShortcutHoverPopover& undoHover() const { return *m_undoHover; }
    ShortcutHoverPopover& redoHover() const { return *m_redoHover; }
    QToolButton& deleteButton() const { return *m_delete; }
    QPushButton* sourceFileButton() const { return m_sourceFile; }
    QMessageBox* deleteConfirmation() const { return m_deleteConfirmation; }

    bool isRendering() const;
    const std::optional<QString>& lastOutputPath() const { return m_lastOutputPath; }

    // Exports the editor's scene as it is now to `outputPath`.
    void startExport(const QString& outputPath, QSizeF size, int frameRate, double quality);
    // Refreshes the export button's source proportions from the loaded scene.
    void sceneChanged();

signals:
    void renamed(const QString& name);
    void revealSourceFileRequested();
    // An export is under way from the moment it is asked for (its scenes being built, its first
    // picture awaited) until it has ended; meanwhile its project is not to be closed or deleted.
    void exportingChanged(bool exporting);
    // An export has ended; `revealed` is the file shown in the file manager, if any.
    void exportFinished(const qv::ExportResult& result);

protected:
    void changeEvent(QEvent* event) override;

private:
    void confirmDeletion();
    void finishExport(const ExportResult& result);
    void setExporting(bool exporting);
    void updateHistoryButtons();
    void retranslate();

    TimelineViewModel& m_model;
    EditHistoryManager& m_history;
    SceneEnvironment m_environment;
    ProjectNameEditor* m_nameEditor;
    QPushButton* m_sourceFile = nullptr;
    QToolButton* m_delete;
    QToolButton* m_undo;
    QToolButton* m_redo;
    ShortcutHoverPopover* m_undoHover;
    ShortcutHoverPopover* m_redoHover;
    ExportButton* m_exportButton;
    QPointer<QMessageBox> m_deleteConfirmation;
    std::optional<QString> m_lastOutputPath;
    bool m_exporting = false;
};

} // namespace qv

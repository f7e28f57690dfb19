#pragma once

#include "library/custom_watermark.h"
#include "ui/library/library_file_intake.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QMessageBox;
class QToolButton;

namespace qv {

class BusyIndicator;
class InlineWatermarkPanel;
class RefusedFilesNotice;
class SceneBinding;
class SwitchButton;
class TimelineViewModel;
class WatermarkGrid;
class WatermarkManager;
class WatermarkPositionPresetManager;

// The watermarks page: the switch of the project's image watermark, the library as a grid
// (upload, select, delete after confirmation, reorder by dragging) and the placement editor of
// the selected image. With an empty library the placement editor shows its drop zone alone.
// Switching, selecting and library changes write the scene and the library directly; they are
// not undoable.
class CustomWatermarksPanel : public QWidget {
    Q_OBJECT
public:
    // `presets` defaults to the shared preset list.
    CustomWatermarksPanel(TimelineViewModel& model, WatermarkManager& library, QWidget* parent = nullptr);
    CustomWatermarksPanel(TimelineViewModel& model, WatermarkManager& library, WatermarkPositionPresetManager& presets,
                          QWidget* parent = nullptr);
    ~CustomWatermarksPanel() override;

    void loadWatermarks();
    void selectWatermark(const QString& id);
    void requestDelete(const QString& id);
    void confirmDelete(const QString& id);
    void reorderWatermarks(const QStringList& ids);
    // Files handed in while a batch runs wait for it and are uploaded after it.
    void uploadFiles(const QStringList& files);

    const QList<CustomWatermark>& shownWatermarks() const { return m_watermarks; }
    const std::optional<QString>& selectedWatermarkId() const { return m_selectedWatermarkId; }
    bool isUploading() const { return m_isUploading; }
    WatermarkGrid& grid() const { return *m_grid; }
    QToolButton& uploadButton() const { return *m_uploadButton; }
    BusyIndicator& uploadSpinner() const { return *m_uploadSpinner; }
    InlineWatermarkPanel& placementPanel() const { return *m_placement; }
    SwitchButton& enableSwitch() const { return *m_switch; }
    QLabel& switchLabel() const { return *m_switchLabel; }
    QLabel& positionTitle() const { return *m_positionTitle; }
    // The files the last batch could not add, each with its reason, under the images.
    RefusedFilesNotice& refusalMessage() const { return *m_refusal; }
    QMessageBox* deleteConfirmation() const { return m_deleteAlert; }
    // The confirmation's question about the file `filename`, in the in-app language.
    static QString deleteQuestion(const QString& filename);

signals:
    void uploadsFinished();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refreshLayout();
    void followSwitch();
    void reloadAndSelectSceneWatermark();
    void openUploadDialog();
    void runUploadBatch(std::shared_ptr<LibraryFileIntake> intake, std::function<void()> done);
    void showUploadedWatermark(const CustomWatermark& uploaded);
    void refreshUploadButton();
    InlineWatermarkPanel* makePlacementPanel();
    // Each image is placed on a panel of its own, the empty library on another: what one of
    // them holds (a corner pressed, a preset name half typed) never shows for another.
    void showPlacementPanelFor(const QString& watermarkId);
    // With nothing to place the panel goes, so the next image starts on a fresh one even when
    // it is the image placed before.
    void dropPlacementPanel();
    void replacePlacementPanel();

    TimelineViewModel& m_model;
    WatermarkManager& m_library;
    WatermarkPositionPresetManager& m_presets;
    QList<CustomWatermark> m_watermarks;
    std::optional<QString> m_selectedWatermarkId;
    bool m_isUploading = false;
    LibraryUploadQueue m_uploads{[this](std::shared_ptr<LibraryFileIntake> intake, std::function<void()> done) {
        runUploadBatch(std::move(intake), std::move(done));
    }};

    QLabel* m_header;
    SwitchButton* m_switch;
    QLabel* m_switchLabel;
    QLabel* m_switchHint;
    QWidget* m_cleanNotice;
    QLabel* m_cleanTitle;
    QLabel* m_cleanText;
    QWidget* m_librarySection;
    QLabel* m_imagesTitle;
    QToolButton* m_uploadButton;
    BusyIndicator* m_uploadSpinner;
    WatermarkGrid* m_grid;
    RefusedFilesNotice* m_refusal;
    QWidget* m_divider;
    QLabel* m_positionTitle;
    InlineWatermarkPanel* m_placement;
    // The image the panel places, empty for the empty library's panel; none while the panel is
    // fresh and has placed nothing yet.
    std::optional<QString> m_placementWatermarkId;
    QMessageBox* m_deleteAlert = nullptr;
    std::unique_ptr<SceneBinding> m_binding;
};

} // namespace qv

#pragma once

#include "library/custom_background.h"

#include <QVariantAnimation>
#include <QWidget>

#include <memory>

#include <optional>

class QLabel;
class QMessageBox;
class QStackedLayout;
class QToolButton;

namespace qv {

class BackgroundManager;
class BusyIndicator;
class RefusedFilesNotice;
class SceneBinding;
class SwatchGrid;
class TimelineViewModel;

// The user's own background images while the scene's background kind is custom: a grid of
// thumbnails in the library's order (green outline on the scene's image, red delete badge), an
// upload button, and a drop zone (files or image data) around the grid or the empty state.
// Every added image is used for the scene at once; each pick is one undoable command. Deleting
// asks first and takes the image off the scene when it was in use (not undoable). The drop
// border eases in and out over 0.15 s; while uploads run the button shows a small spinner.
// Files a batch could not add are named, each with its reason, under the grid for 5 s.
class CustomBackgroundSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int dropBorderMilliseconds = 150;

    CustomBackgroundSelector(TimelineViewModel& model, BackgroundManager& library, QWidget* parent = nullptr);
    ~CustomBackgroundSelector() override;

    // The operations behind the controls, for the host and tests.
    void selectBackground(const CustomBackground& background);
    void uploadBackgrounds(const QStringList& files);
    void requestDelete(const CustomBackground& background);
    void confirmDelete(const CustomBackground& background);
    bool isUploading() const { return m_pendingUploads > 0; }
    bool isDropTarget() const { return m_isDropTarget; }
    // The drop border's opacity, 0 to 1, on its animation's clock.
    double dropBorderOpacity() const { return m_dropBorderOpacity; }
    QVariantAnimation& dropBorderAnimation() { return m_dropBorderAnimation; }
    QToolButton& uploadButton() const { return *m_uploadButton; }
    BusyIndicator& uploadSpinner() const { return *m_uploadSpinner; }
    SwatchGrid& grid() const { return *m_grid; }
    // The files the last batch could not add, each with its reason; empty when it added all.
    RefusedFilesNotice& refusalMessage() const { return *m_refusal; }
    // The open delete confirmation, if any.
    QMessageBox* deleteConfirmation() const { return m_deleteAlert; }

signals:
    // A batch of uploads has finished (every file imported or refused).
    void uploadsFinished();

protected:
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void rebuild();
    void refreshUploadButton();
    void openUploadDialog();
    void uploadIntake(std::shared_ptr<class LibraryFileIntake> intake);
    void setDropTarget(bool value);
    QRect dropZoneRect() const;

    TimelineViewModel& m_model;
    BackgroundManager& m_library;
    QList<CustomBackground> m_shown;
    QToolButton* m_uploadButton;
    BusyIndicator* m_uploadSpinner;
    QWidget* m_emptyState;
    QLabel* m_emptyIcon;
    QLabel* m_emptyTitle;
    QLabel* m_emptyHint;
    SwatchGrid* m_grid;
    QStackedLayout* m_content;
    RefusedFilesNotice* m_refusal;
    QMessageBox* m_deleteAlert = nullptr;
    std::unique_ptr<SceneBinding> m_binding;
    int m_pendingUploads = 0;
    bool m_isDropTarget = false;
    double m_dropBorderOpacity = 0;
    QVariantAnimation m_dropBorderAnimation;
};

} // namespace qv

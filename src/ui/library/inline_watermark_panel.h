#pragma once

#include "library/custom_watermark.h"
#include "library/watermark_placement.h"
#include "library/watermark_position_preset.h"
#include "ui/library/library_file_intake.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QSlider;
class QStackedLayout;
class QToolButton;

namespace qv {

class TimelineViewModel;
class WatermarkDropZone;
class WatermarkManager;
class WatermarkPlacementPreview;
class WatermarkPresetsSection;

// Places one watermark of the library on the video: a preview with the draggable box, four
// corner buttons, scale and opacity sliders, and the position presets. Every commit stores
// the placement in the library entry (as custom, with the centre as fractions of the frame)
// and refreshes the scene's watermark; slider changes are committed 0.1 s after the last one.
// Without a watermark it shows a drop zone that uploads images into the library.
class InlineWatermarkPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int commitDelayMs = 100;
    static constexpr int errorDisplayMs = 5000;

    InlineWatermarkPanel(TimelineViewModel& model, WatermarkManager& library, WatermarkPositionPresetManager& presets,
                         QWidget* parent = nullptr);
    ~InlineWatermarkPanel() override;

    // The entry to place; a change of id first stores a change still waiting for its delay,
    // then starts afresh from the new entry's stored placement.
    void setWatermark(const std::optional<CustomWatermark>& watermark);
    const std::optional<CustomWatermark>& watermark() const { return m_watermark; }
    // Called after each successful upload from the drop zone.
    void setOnWatermarkUploaded(std::function<void()> callback) { m_onWatermarkUploaded = std::move(callback); }
    double videoAspectRatio() const;
    WatermarkPlacementGeometry placementGeometry() const;

    // Placement operations.
    void selectCorner(WatermarkCorner corner);
    void commitPosition();
    void scheduleCommit();
    // Stores at once a change still waiting for its delay, on the entry shown.
    void flushPendingCommit();
    void setScaleValue(double value);
    void setOpacityValue(double value);
    void moveBox(const QPointF& offset); // as a drag leaves it; commits
    QPointF dragOffset() const { return m_dragOffset; }
    double scaleValue() const { return m_scaleValue; }
    double opacityValue() const { return m_opacityValue; }
    std::optional<WatermarkCorner> selectedCorner() const { return m_selectedCorner; }

    // Presets.
    void saveCurrentAsPreset(const QString& name);
    void applyPreset(const WatermarkPositionPreset& preset);
    void deletePreset(const QString& id);

    // Batch upload from the drop zone or its dialog, one file after another. The last image it
    // adds is shown in the video; uploadsFinished names it for the host to place.
    // A batch handed in while another runs waits for it.
    void uploadWatermarks(std::shared_ptr<LibraryFileIntake> intake);
    // The last image of an upload, however it came: shown in the video and placed here, in the
    // bottom-right corner unless the panel already shows it elsewhere.
    void placeUploadedWatermark(const CustomWatermark& uploaded);
    bool isUploading() const { return m_isUploading; }
    double uploadProgress() const { return m_uploadProgress; }
    const QString& uploadError() const { return m_uploadError; }

    WatermarkPlacementPreview& preview() const { return *m_preview; }
    WatermarkDropZone& dropZone() const { return *m_dropZone; }
    WatermarkPresetsSection& presetsSection() const { return *m_presetsSection; }
    QToolButton& cornerButton(WatermarkCorner corner) const;

signals:
    void uploadsFinished(const std::optional<qv::CustomWatermark>& lastUploaded);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void syncFromWatermark();
    void loadPreviewThumbnail();
    void clampOffsetToPreview();
    void refreshControls();
    void openFileDialog();
    void refreshScene();
    void runUploadBatch(std::shared_ptr<LibraryFileIntake> intake, std::function<void()> done);

    TimelineViewModel& m_model;
    WatermarkManager& m_library;
    WatermarkPositionPresetManager& m_presets;
    std::optional<CustomWatermark> m_watermark;
    std::function<void()> m_onWatermarkUploaded;

    QPointF m_dragOffset;
    double m_scaleValue = 1.0;
    double m_opacityValue = 1.0;
    std::optional<WatermarkCorner> m_selectedCorner;
    QImage m_previewThumbnail;
    QTimer m_commitTimer;
    bool m_isUploading = false;
    double m_uploadProgress = 0;
    QString m_uploadError;
    QTimer m_errorTimer;
    LibraryUploadQueue m_uploads{[this](std::shared_ptr<LibraryFileIntake> intake, std::function<void()> done) {
        runUploadBatch(std::move(intake), std::move(done));
    }};

    QStackedLayout* m_stack;
    QWidget* m_editor;
    WatermarkPlacementPreview* m_preview;
    QList<QToolButton*> m_cornerButtons;
    QLabel* m_scaleLabel;
    QSlider* m_scaleSlider;
    QLabel* m_scaleText;
    QLabel* m_opacityLabel;
    QSlider* m_opacitySlider;
    QLabel* m_opacityText;
    WatermarkPresetsSection* m_presetsSection;
    WatermarkDropZone* m_dropZone;
    bool m_updatingControls = false;
};

} // namespace qv

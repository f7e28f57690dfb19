#include "ui/library/inline_watermark_panel.h"

#include "editing/timeline_view_model.h"
#include "library/watermark_manager.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/choice_set.h"
#include "ui/common/focused_wheel.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/library/library_file_intake.h"
#include "ui/library/library_icons.h"
#include "ui/library/library_texts.h"
#include "ui/library/watermark_drop_zone.h"
#include "ui/library/watermark_placement_preview.h"
#include "ui/library/watermark_presets_section.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qv {
namespace {

struct CornerButton {
    WatermarkCorner corner;
    const char* symbol;
    const char* nameKey;
};
constexpr CornerButton cornerButtons[]{{WatermarkCorner::TopLeft, "arrow_up_left", "top_left"},
                                       {WatermarkCorner::TopRight, "arrow_up_right", "top_right"},
                                       {WatermarkCorner::BottomLeft, "arrow_down_left", "bottom_left"},
                                       {WatermarkCorner::BottomRight, "arrow_down_right", "bottom_right"}};

QLabel* captionLabel(int width, Qt::Alignment alignment) {
    auto* label = new QLabel;
    label->setFont(textStyleFont(TextStyle::Caption));
    label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

InlineWatermarkPanel::InlineWatermarkPanel(TimelineViewModel& model, WatermarkManager& library,
                                           WatermarkPositionPresetManager& presets, QWidget* parent)
    : QWidget(parent), m_model(model), m_library(library), m_presets(presets), m_stack(new QStackedLayout(this)),
      m_editor(new QWidget), m_preview(new WatermarkPlacementPreview), m_scaleLabel(captionLabel(50, Qt::AlignLeft)),
      m_scaleSlider(new QSlider(Qt::Horizontal)), m_scaleText(captionLabel(40, Qt::AlignHCenter)),
      m_opacityLabel(captionLabel(50, Qt::AlignLeft)), m_opacitySlider(new QSlider(Qt::Horizontal)),
      m_opacityText(captionLabel(40, Qt::AlignHCenter)), m_presetsSection(new WatermarkPresetsSection(presets)),
      m_dropZone(new WatermarkDropZone) {
    m_commitTimer.setSingleShot(true);
    m_commitTimer.setInterval(commitDelayMs);
    connect(&m_commitTimer, &QTimer::timeout, this, &InlineWatermarkPanel::commitPosition);
    m_errorTimer.setSingleShot(true);
    m_errorTimer.setInterval(errorDisplayMs);
    connect(&m_errorTimer, &QTimer::timeout, this, [this] {
        m_uploadError.clear();
        m_dropZone->setError({});
    });

    auto* column = new QVBoxLayout(m_editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_preview);

    auto* corners = new QHBoxLayout;
    corners->setSpacing(8);
    corners->addStretch();
    for (const CornerButton& entry : cornerButtons) {
        auto* button = new QToolButton;
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(14, 14));
        button->setCheckable(true);
        button->setAutoRaise(true);
        // Accent tile with a white symbol for the chosen corner.
        QIcon icon = librarySymbolIcon(QString::fromLatin1(entry.symbol), NamedColor::primaryText(), 14);
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(librarySymbol(QString::fromLatin1(entry.symbol), Qt::white, 14, ratio), QIcon::Normal, QIcon::On);
        button->setIcon(icon);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %2; border: none; border-radius: 6px; }"
                                             "QToolButton:checked { background: %1; }"
                                             "QToolButton:focus { border: 1px solid palette(highlight); }")
                                  .arg(AppColor::appAccent().name(),
                                       styleSheetColor(withAlpha(NamedColor::secondaryText(), 0.1))));
        connect(button, &QToolButton::clicked, this, [this, corner = entry.corner] { selectCorner(corner); });
        m_cornerButtons.append(button);
        corners->addWidget(button);
    }
    corners->addStretch();
    // One corner at most is chosen, and a box moved by hand chooses none.
    markChoices({m_cornerButtons.begin(), m_cornerButtons.end()});
    column->addLayout(corners);

    auto* sliders = new QVBoxLayout;
    sliders->setContentsMargins(4, 0, 4, 0);
    sliders->setSpacing(10);
    for (auto [label, slider, text] : {std::tuple{m_scaleLabel, m_scaleSlider, m_scaleText},
                                       std::tuple{m_opacityLabel, m_opacitySlider, m_opacityText}}) {
        auto* row = new QHBoxLayout;
        label->setBuddy(slider); // which names it
        row->addWidget(label);
        row->addWidget(slider, 1);
        takeWheelOnlyWhenFocused(*slider); // the sidebar's column scrolls under the wheel
        text->setFont(monospacedFont(textStyleFont(TextStyle::Caption2)));
        row->addWidget(text);
        sliders->addLayout(row);
    }
    column->addLayout(sliders);
    m_opacitySlider->setRange(0, 20); // steps of 0.05
    connect(m_scaleSlider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updatingControls)
            setScaleValue(value / 10.0);
    });
    connect(m_opacitySlider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_updatingControls)
            setOpacityValue(value * 0.05);
    });
    column->addWidget(m_presetsSection);
    column->addStretch();

    connect(m_preview, &WatermarkPlacementPreview::offsetDragged, this, [this](const QPointF& offset) {
        m_dragOffset = offset;
        refreshControls();
    });
    connect(m_preview, &WatermarkPlacementPreview::dragFinished, this, [this] { moveBox(m_dragOffset); });
    connect(m_presetsSection, &WatermarkPresetsSection::saveRequested, this, &InlineWatermarkPanel::saveCurrentAsPreset);
    connect(m_presetsSection, &WatermarkPresetsSection::applyRequested, this, &InlineWatermarkPanel::applyPreset);
    connect(m_presetsSection, &WatermarkPresetsSection::deleteRequested, this, &InlineWatermarkPanel::deletePreset);
    connect(m_dropZone, &WatermarkDropZone::clicked, this, &InlineWatermarkPanel::openFileDialog);
    connect(m_dropZone, &WatermarkDropZone::dropped, this, &InlineWatermarkPanel::uploadWatermarks);

    m_stack->addWidget(m_dropZone);
    m_stack->addWidget(m_editor);
    retranslate();
    setWatermark(std::nullopt);
}

QToolButton& InlineWatermarkPanel::cornerButton(WatermarkCorner corner) const {
    return *m_cornerButtons[int(corner)];
}

double InlineWatermarkPanel::videoAspectRatio() const {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (!scene || !scene->videoConfig() || scene->videoConfig()->inputHeight <= 0)
        return 16.0 / 9.0;
    return scene->videoConfig()->inputWidth / scene->videoConfig()->inputHeight;
}

WatermarkPlacementGeometry InlineWatermarkPanel::placementGeometry() const {
    return WatermarkPlacementGeometry(videoAspectRatio(),
                                      m_watermark ? std::optional<QSizeF>(m_watermark->dimensions) : std::nullopt);
}

void InlineWatermarkPanel::retranslate() {
    m_scaleLabel->setText(localizedText("scale"));
    m_opacityLabel->setText(localizedText("opacity"));
    for (qsizetype k = 0; k < m_cornerButtons.size(); ++k) {
        QToolButton* button = m_cornerButtons[k];
        button->setToolTip(localizedText(cornerButtons[k].nameKey));
        button->setAccessibleName(button->toolTip());
    }
}

void InlineWatermarkPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

InlineWatermarkPanel::~InlineWatermarkPanel() {
    flushPendingCommit();
}

void InlineWatermarkPanel::setWatermark(const std::optional<CustomWatermark>& watermark) {
    const bool sameId = m_watermark && watermark && m_watermark->id == watermark->id;
    if (!sameId)
        flushPendingCommit();
    m_watermark = watermark;
    if (!sameId) {
        // The corner mark stays: it shows the last corner button pressed, not the entry's place.
        m_previewThumbnail = QImage();
        loadPreviewThumbnail();
        syncFromWatermark();
    }
    m_stack->setCurrentWidget(m_watermark ? m_editor : static_cast<QWidget*>(m_dropZone));
    refreshControls();
    // Another image starts where it is stored; only changes made to one image glide.
    if (!sameId)
        m_preview->finishGlide();
}

void InlineWatermarkPanel::loadPreviewThumbnail() {
    if (!m_watermark || !QFileInfo::exists(m_watermark->thumbnailPath))
        return;
    m_previewThumbnail = QImageReader(m_watermark->thumbnailPath).read();
}

void InlineWatermarkPanel::syncFromWatermark() {
    if (!m_watermark)
        return;
    const WatermarkPlacementGeometry geometry = placementGeometry();
    const double stored = std::isnan(m_watermark->scale) ? WatermarkPlacementGeometry::minScale
                                                         : std::max(m_watermark->scale, WatermarkPlacementGeometry::minScale);
    const double scale = std::min(geometry.maxScale(), stored);
    const double opacity = m_watermark->opacity;
    m_dragOffset = m_watermark->customPosition ? geometry.offsetForCentre(*m_watermark->customPosition) : QPointF();
    m_scaleValue = scale;
    m_opacityValue = opacity;
    // A shown scale that differs from the stored one is stored.
    if (scale != m_watermark->scale)
        scheduleCommit();
}

void InlineWatermarkPanel::refreshControls() {
    const WatermarkPlacementGeometry geometry = placementGeometry();
    m_updatingControls = true;
    m_scaleSlider->setRange(int(std::lround(WatermarkPlacementGeometry::minScale * 10)),
                            std::max(5, int(std::floor(geometry.maxScale() * 10 + 1e-9))));
    m_scaleSlider->setValue(int(std::lround(m_scaleValue * 10)));
    m_opacitySlider->setValue(int(std::lround(m_opacityValue / 0.05)));
    m_updatingControls = false;
    m_scaleText->setText(QString::asprintf("%.1fx", m_scaleValue));
    m_opacityText->setText(QString::number(qint64(m_opacityValue * 100)) + QLatin1Char('%'));
    for (const CornerButton& entry : cornerButtons)
        m_cornerButtons[int(entry.corner)]->setChecked(m_selectedCorner == entry.corner);
    m_preview->setGeometryModel(geometry);
    m_preview->setThumbnail(m_previewThumbnail);
    m_preview->setPlacement(m_dragOffset, m_scaleValue, m_opacityValue);
    m_dropZone->setUploading(m_isUploading, m_uploadProgress);
    m_dropZone->setError(m_uploadError);
}

void InlineWatermarkPanel::selectCorner(WatermarkCorner corner) {
    m_selectedCorner = corner;
    m_dragOffset = placementGeometry().cornerOffset(corner, m_scaleValue);
    commitPosition();
    refreshControls();
}

void InlineWatermarkPanel::moveBox(const QPointF& offset) {
    m_dragOffset = placementGeometry().clampOffset(offset, m_scaleValue);
    commitPosition();
    m_selectedCorner.reset();
    refreshControls();
}

void InlineWatermarkPanel::setScaleValue(double value) {
    if (value == m_scaleValue)
        return;
    m_scaleValue = value;
    clampOffsetToPreview();
    scheduleCommit();
    refreshControls();
}

void InlineWatermarkPanel::setOpacityValue(double value) {
    if (value == m_opacityValue)
        return;
    m_opacityValue = value;
    scheduleCommit();
    refreshControls();
}

void InlineWatermarkPanel::clampOffsetToPreview() {
    m_dragOffset = placementGeometry().clampOffset(m_dragOffset, m_scaleValue);
}

void InlineWatermarkPanel::scheduleCommit() {
    m_commitTimer.start();
}

// A change still waiting for its delay belongs to the entry shown now: it is stored before
// another entry replaces it or the panel goes.
void InlineWatermarkPanel::flushPendingCommit() {
    if (!m_commitTimer.isActive())
        return;
    m_commitTimer.stop();
    commitPosition();
}

void InlineWatermarkPanel::commitPosition() {
    m_commitTimer.stop();
    if (!m_watermark)
        return;
    const QPointF centre = placementGeometry().normalizedCentre(m_dragOffset);
    const Status updated =
        m_library.updateWatermark(m_watermark->id, WatermarkPosition::Custom, centre, m_scaleValue, m_opacityValue);
    if (!updated) {
        printLibraryFailure(QStringLiteral("Failed to update watermark: ") + updated.error().message);
        return;
    }
    m_watermark->position = WatermarkPosition::Custom;
    m_watermark->customPosition = centre;
    m_watermark->scale = m_scaleValue;
    m_watermark->opacity = m_opacityValue;
    refreshScene();
}

void InlineWatermarkPanel::refreshScene() {
    if (const std::shared_ptr<Scene3D> scene = m_model.scene())
        scene->refreshCustomWatermarkNode();
}

void InlineWatermarkPanel::saveCurrentAsPreset(const QString& name) {
    m_presets.addPreset(name, placementGeometry().normalizedCentre(m_dragOffset), m_scaleValue, videoAspectRatio());
}

void InlineWatermarkPanel::applyPreset(const WatermarkPositionPreset& preset) {
    if (!m_watermark)
        return;
    const WatermarkPlacementGeometry geometry = placementGeometry();
    const QPointF position = preset.adjustedPosition(videoAspectRatio());
    m_dragOffset = geometry.offsetForCentre(position);
    m_scaleValue = preset.scale;
    refreshControls();
    const Status updated =
        m_library.updateWatermark(m_watermark->id, WatermarkPosition::Custom, position, m_scaleValue, m_opacityValue);
    if (!updated) {
        printLibraryFailure(QStringLiteral("Failed to apply preset: ") + updated.error().message);
        return;
    }
    m_watermark->position = WatermarkPosition::Custom;
    m_watermark->customPosition = position;
    m_watermark->scale = m_scaleValue;
    refreshScene();
}

void InlineWatermarkPanel::placeUploadedWatermark(const CustomWatermark& uploaded) {
    if (const std::shared_ptr<Scene3D> scene = m_model.scene())
        scene->setSelectedCustomWatermarkId(uploaded.id);
    if (!m_watermark || m_watermark->id != uploaded.id)
        setWatermark(m_library.watermark(uploaded.id));
    m_scaleValue = uploaded.scale;
    m_opacityValue = uploaded.opacity;
    // A new image has no place of its own yet: where the video draws it, not the preview's
    // centre. It appears there rather than travelling.
    if (m_dragOffset == QPointF()) {
        selectCorner(WatermarkCorner::BottomRight);
        m_preview->finishGlide();
    }
}

void InlineWatermarkPanel::deletePreset(const QString& id) {
    m_presets.deletePreset(id);
}

void InlineWatermarkPanel::openFileDialog() {
    if (m_isUploading)
        return;
    QPointer<InlineWatermarkPanel> self(this);
    openLibraryImageDialog(this, localizedText("upload_watermark"), [self](QStringList files) {
        if (self)
            self->uploadWatermarks(LibraryFileIntake::fromFiles(std::move(files)));
    });
}

void InlineWatermarkPanel::uploadWatermarks(std::shared_ptr<LibraryFileIntake> intake) {
    if (intake->files().isEmpty() && intake->failedItems().isEmpty())
        return;
    // One batch at a time, so imports into the library never overlap: files chosen in a
    // dialog opened before this batch began wait for it.
    m_uploads.add(std::move(intake));
}

void InlineWatermarkPanel::runUploadBatch(std::shared_ptr<LibraryFileIntake> intake, std::function<void()> done) {
    m_isUploading = true;
    m_uploadProgress = 0;
    m_uploadError.clear();
    refreshControls();
    struct Batch {
        qsizetype total = 0;
        qsizetype done = 0;
        QStringList failedNames;
        std::optional<CustomWatermark> lastSuccess;
    };
    auto batch = std::make_shared<Batch>();
    // Image data that gave no file fails in its place in the list: named, never why.
    batch->total = intake->failedItems().size() + intake->files().size();
    for (const RefusedItem& item : intake->failedItems()) {
        ++batch->done;
        batch->failedNames.append(item.name);
        printLibraryFailure(QStringLiteral("Failed to upload watermark ") + item.name + QStringLiteral(": ") +
                            item.error.description());
    }
    QPointer<InlineWatermarkPanel> self(this);
    runOneAfterAnother(
        intake->files(),
        [self, batch](const QString& file, std::function<void()> next) {
            if (!self)
                return;
            self->m_library.uploadWatermark(file, [self, batch, file, next = std::move(next)](
                                                      const Expected<CustomWatermark>& uploaded) {
                if (!self)
                    return;
                ++batch->done;
                if (uploaded) {
                    batch->lastSuccess = *uploaded;
                    if (self->m_onWatermarkUploaded)
                        self->m_onWatermarkUploaded();
                    self->m_uploadProgress = double(batch->done) / double(batch->total);
                } else {
                    const QString name = QFileInfo(file).fileName();
                    batch->failedNames.append(name);
                    printLibraryFailure(QStringLiteral("Failed to upload watermark ") + name + QStringLiteral(": ") +
                                        uploaded.error().description());
                }
                self->refreshControls();
                next();
            });
        },
        [self, batch, intake, done = std::move(done)] {
            if (!self)
                return;
            if (const std::optional<CustomWatermark>& last = batch->lastSuccess)
                if (const std::shared_ptr<Scene3D> scene = self->m_model.scene())
                    scene->setSelectedCustomWatermarkId(last->id);
            if (!batch->failedNames.isEmpty()) {
                self->m_uploadError = refusedFilesMessage(batch->failedNames);
                self->m_errorTimer.start();
            }
            self->m_isUploading = false;
            self->m_uploadProgress = 0;
            self->refreshControls();
            emit self->uploadsFinished(batch->lastSuccess);
            if (self)
                done();
        });
}

} // namespace qv

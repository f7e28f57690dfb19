#include "ui/library/custom_watermarks_panel.h"

#include "editing/timeline_view_model.h"
#include "library/watermark_manager.h"
#include "library/watermark_position_preset.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/destructive_question.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/common/own_keys.h"
#include "ui/common/plain_text.h"
#include "ui/common/switch_button.h"
#include "ui/common/tab_order.h"
#include "ui/common/text_styles.h"
#include "ui/library/inline_watermark_panel.h"
#include "ui/library/library_file_intake.h"
#include "ui/library/library_icons.h"
#include "ui/library/library_texts.h"
#include "ui/library/refused_files_notice.h"
#include "ui/library/scene_binding.h"
#include "ui/library/watermark_grid.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>


namespace qv {
namespace {

constexpr int uploadButtonPadding = 12;

} // namespace

CustomWatermarksPanel::CustomWatermarksPanel(TimelineViewModel& model, WatermarkManager& library, QWidget* parent)
    : CustomWatermarksPanel(model, library, WatermarkPositionPresetManager::shared(), parent) {}

CustomWatermarksPanel::CustomWatermarksPanel(TimelineViewModel& model, WatermarkManager& library,
                                             WatermarkPositionPresetManager& presets, QWidget* parent)
    : QWidget(parent), m_model(model), m_library(library), m_presets(presets), m_header(new QLabel),
      m_switch(new SwitchButton),
      m_switchLabel(new QLabel), m_switchHint(new QLabel), m_cleanNotice(new QWidget), m_cleanTitle(new QLabel),
      m_cleanText(new QLabel), m_librarySection(new QWidget), m_imagesTitle(new QLabel), m_uploadButton(new QToolButton),
      m_uploadSpinner(new BusyIndicator(qRound(0.8 * BusyIndicator::regularSide))), m_grid(new WatermarkGrid),
      m_refusal(new RefusedFilesNotice), m_divider(new QWidget), m_positionTitle(new QLabel),
      m_placement(makePlacementPanel()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_header->setFont(textStyleFont(TextStyle::Headline));
    column->addWidget(m_header);

    auto* switchRow = new QWidget;
    switchRow->setObjectName(QStringLiteral("switchRow"));
    switchRow->setAttribute(Qt::WA_StyledBackground);
    switchRow->setStyleSheet(QStringLiteral("#switchRow { background: %1; border-radius: 8px; }")
                                 .arg(styleSheetColor(withAlpha(NamedColor::secondaryText(), 0.1))));
    auto* switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(10, 8, 10, 8);
    auto* switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    m_switchLabel->setFont(textStyleFont(TextStyle::Subheadline));
    m_switchLabel->setWordWrap(true);
    m_switchHint->setFont(textStyleFont(TextStyle::Caption));
    setTextColor(*m_switchHint, NamedColor::secondaryText());
    m_switchHint->setWordWrap(true);
    switchTexts->addWidget(m_switchLabel);
    switchTexts->addWidget(m_switchHint);
    switchLayout->addLayout(switchTexts, 1);
    switchLayout->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addWidget(switchRow);

    auto* noticeLayout = new QVBoxLayout(m_cleanNotice);
    noticeLayout->setContentsMargins(0, 20, 0, 20);
    noticeLayout->setSpacing(12);
    auto* check = new QLabel;
    check->setAlignment(Qt::AlignCenter);
    check->setPixmap(
        librarySymbol(QStringLiteral("checkmark_circle_fill"), NamedColor::green(), 32, devicePixelRatioF()));
    m_cleanTitle->setFont(textStyleFont(TextStyle::Subheadline, QFont::Medium));
    m_cleanText->setFont(textStyleFont(TextStyle::Caption));
    setTextColor(*m_cleanText, NamedColor::secondaryText());
    for (QLabel* label : {m_cleanTitle, m_cleanText}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    noticeLayout->addWidget(check);
    noticeLayout->addWidget(m_cleanTitle);
    noticeLayout->addWidget(m_cleanText);
    column->addWidget(m_cleanNotice);

    auto* libraryLayout = new QVBoxLayout(m_librarySection);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    libraryLayout->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    m_imagesTitle->setFont(textStyleFont(TextStyle::Subheadline, QFont::Medium));
    titleRow->addWidget(m_imagesTitle);
    titleRow->addStretch();
    // The arrow beside the caption is as big as the caption's letters.
    const int symbol = textStyleSize(TextStyle::Caption);
    m_uploadButton->setIconSize(QSize(symbol, symbol));
    m_uploadButton->setIcon(
        librarySymbolIcon(QStringLiteral("arrow_up_circle_fill"), Qt::white, symbol, AppColor::appAccent()));
    // While uploading the spinner stands where the arrow was, in the button's left padding.
    auto* face = new QHBoxLayout(m_uploadButton);
    face->setContentsMargins(uploadButtonPadding, 0, 0, 0);
    face->addWidget(m_uploadSpinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_uploadSpinner->hide();
    titleRow->addWidget(m_uploadButton);
    libraryLayout->addLayout(titleRow);
    libraryLayout->addWidget(m_grid);
    m_imagesTitle->setBuddy(m_grid); // which names it
    libraryLayout->addWidget(m_refusal);
    column->addWidget(m_librarySection);

    // The line has 8 points of its own above and below, besides the column's spacing.
    auto* dividerLayout = new QVBoxLayout(m_divider);
    dividerLayout->setContentsMargins(0, 8, 0, 8);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setTextColor(*line, NamedColor::separator());
    dividerLayout->addWidget(line);
    column->addWidget(m_divider);
    m_positionTitle->setFont(textStyleFont(TextStyle::Subheadline, QFont::Medium));
    column->addWidget(m_positionTitle);
    column->addWidget(m_placement);
    column->addStretch();

    m_binding = std::make_unique<SceneBinding>(
        this, m_model,
        [this](Scene3D& scene) {
            return QList<QMetaObject::Connection>{
                connect(&scene, &Scene3D::memberWatermarkEnabledChanged, this, &CustomWatermarksPanel::followSwitch),
                connect(&scene, &Scene3D::selectedCustomWatermarkIdChanged, this, &CustomWatermarksPanel::loadWatermarks)};
        },
        [this] {
            followSwitch();
            loadWatermarks();
        });
    followSwitch();
    // The click only asks: the switch shows the scene's value, which follows the request.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool requested) {
        m_switch->setChecked(!requested);
        if (const std::shared_ptr<Scene3D> scene = m_model.scene(); scene && scene->memberWatermarkEnabled() != requested)
            scene->setMemberWatermarkEnabled(requested);
        followSwitch();
    });
    connect(m_uploadButton, &QToolButton::clicked, this, &CustomWatermarksPanel::openUploadDialog);
    connect(m_grid, &WatermarkGrid::watermarkClicked, this, &CustomWatermarksPanel::selectWatermark);
    connect(m_grid, &WatermarkGrid::deleteRequested, this, &CustomWatermarksPanel::requestDelete);
    connect(m_grid, &WatermarkGrid::reorderRequested, this, &CustomWatermarksPanel::reorderWatermarks);
    connect(&m_library, &WatermarkManager::watermarksChanged, this, [this] {
        // Placement commits of the editor below change the list too; only the grid follows them.
        m_watermarks = m_library.sortedWatermarks();
        m_grid->setWatermarks(m_watermarks, m_selectedWatermarkId);
    });
    retranslate();
    loadWatermarks();
}

CustomWatermarksPanel::~CustomWatermarksPanel() {
    // A placement panel stores a change still waiting for its delay as it goes, and this panel
    // follows the library's list: it must still be whole then.
    qDeleteAll(findChildren<InlineWatermarkPanel*>(Qt::FindDirectChildrenOnly));
}

InlineWatermarkPanel* CustomWatermarksPanel::makePlacementPanel() {
    auto* panel = new InlineWatermarkPanel(m_model, m_library, m_presets);
    panel->setOnWatermarkUploaded([this] { reloadAndSelectSceneWatermark(); });
    connect(panel, &InlineWatermarkPanel::uploadsFinished, this,
            [this, panel](const std::optional<CustomWatermark>& lastUploaded) {
        loadWatermarks();
        if (lastUploaded)
            showUploadedWatermark(*lastUploaded);
        // The drop zone that would name the refused files gave way to the library.
        if (!m_watermarks.isEmpty() && !panel->uploadError().isEmpty())
            m_refusal->announce(panel->uploadError());
        else
            m_refusal->dismiss();
    });
    return panel;
}

void CustomWatermarksPanel::showPlacementPanelFor(const QString& watermarkId) {
    if (m_placementWatermarkId != watermarkId) {
        if (m_placementWatermarkId)
            replacePlacementPanel();
        m_placementWatermarkId = watermarkId;
    }
}

void CustomWatermarksPanel::dropPlacementPanel() {
    if (!m_placementWatermarkId)
        return;
    replacePlacementPanel();
    m_placementWatermarkId.reset();
}

void CustomWatermarksPanel::replacePlacementPanel() {
    InlineWatermarkPanel* leaving = m_placement;
    m_placement = makePlacementPanel();
    m_placement->hide();
    delete layout()->replaceWidget(leaving, m_placement);
    // Made now, it would come last in the window's Tab order: it follows the images, as on screen.
    moveTabStopsAfter(*m_grid, *m_placement);
    leaving->flushPendingCommit();
    leaving->hide();
    // A batch of uploads ends in the panel that took it, and so do the batches waiting for it;
    // the panel goes when they are done. It may be the one calling here: it goes on return to
    // the event loop, never at once.
    const auto leaveWhenIdle = [leaving] {
        if (!leaving->isUploading())
            leaving->deleteLater();
    };
    if (leaving->isUploading())
        connect(leaving, &InlineWatermarkPanel::uploadsFinished, leaving,
                [leaving, leaveWhenIdle] { QTimer::singleShot(0, leaving, leaveWhenIdle); });
    else
        leaveWhenIdle();
}

void CustomWatermarksPanel::followSwitch() {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    const bool on = scene && scene->memberWatermarkEnabled();
    const bool turnedOn = on && !m_switch->isChecked();
    m_switch->setChecked(on);
    if (turnedOn)
        loadWatermarks();
    else
        refreshLayout();
}

void CustomWatermarksPanel::retranslate() {
    m_header->setText(localizedText("watermarks"));
    m_switchLabel->setText(localizedText("enable_watermark"));
    m_switch->setAccessibleName(m_switchLabel->text());
    m_switchHint->setText(localizedText("add_custom_branding"));
    m_cleanTitle->setText(localizedText("clean_videos_enabled"));
    m_cleanText->setText(localizedText("videos_exported_without_watermark"));
    m_imagesTitle->setText(localizedText("watermark_images"));
    refreshUploadButton();
    m_positionTitle->setText(localizedText("watermark_position"));
}

void CustomWatermarksPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CustomWatermarksPanel::loadWatermarks() {
    m_watermarks = m_library.sortedWatermarks();
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    m_selectedWatermarkId = scene ? scene->selectedCustomWatermarkId() : std::nullopt;
    refreshLayout();
}

void CustomWatermarksPanel::reloadAndSelectSceneWatermark() {
    loadWatermarks();
}

void CustomWatermarksPanel::refreshLayout() {
    // The drop zone goes once an upload through it fills the library: the keyboard goes on with
    // the new image in the grid, not out of the page.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const bool placementHadFocus = focused && m_placement->isAncestorOf(focused);
    const Qt::FocusReason reason =
        placementHadFocus && hasKeyboardFocus(*focused) ? Qt::TabFocusReason : Qt::OtherFocusReason;
    const bool on = m_switch->isChecked();
    const bool empty = m_watermarks.isEmpty();
    std::optional<CustomWatermark> selected;
    for (const CustomWatermark& watermark : m_watermarks)
        if (watermark.id == m_selectedWatermarkId) {
            selected = watermark;
            break;
        }
    m_cleanNotice->setVisible(!on);
    m_librarySection->setVisible(on && !empty);
    m_grid->setWatermarks(m_watermarks, m_selectedWatermarkId);
    m_divider->setVisible(on && selected.has_value());
    m_positionTitle->setVisible(on && selected.has_value());
    const bool placing = on && (empty || selected.has_value());
    if (placing) {
        showPlacementPanelFor(selected && !empty ? selected->id : QString());
        m_placement->setWatermark(empty ? std::nullopt : selected);
    } else {
        dropPlacementPanel();
    }
    m_placement->setVisible(placing);
    refreshUploadButton();
    if (placementHadFocus && (!focused || !focused->isVisible()) && m_grid->isVisible())
        m_grid->setFocus(reason);
}

void CustomWatermarksPanel::refreshUploadButton() {
    m_uploadButton->setEnabled(!m_isUploading);
    m_uploadButton->setText(m_isUploading ? localizedText("uploading") : localizedText("upload"));
    m_uploadButton->setToolButtonStyle(m_isUploading ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    // "upload" is medium; "uploading" beside its spinner is plain caption.
    m_uploadButton->setFont(textStyleFont(TextStyle::Caption, m_isUploading ? QFont::Normal : QFont::Medium));
    const int leftPadding = m_isUploading ? uploadButtonPadding + m_uploadSpinner->width() + 4 : uploadButtonPadding;
    const QString style =
        QStringLiteral("QToolButton { color: white; background: %1; border: none; border-radius: 6px;"
                       " padding: 6px %2px 6px %3px; }"
                       "QToolButton:focus { border: 1px solid palette(highlight); }"
                       "QToolButton:disabled { color: %1; background: %4; }")
            .arg(AppColor::appAccent().name())
            .arg(uploadButtonPadding)
            .arg(leftPadding)
            .arg(styleSheetColor(withAlpha(AppColor::appAccent(), 0.2)));
    if (m_uploadButton->styleSheet() != style)
        m_uploadButton->setStyleSheet(style);
    m_uploadSpinner->setVisible(m_isUploading);
}

void CustomWatermarksPanel::selectWatermark(const QString& id) {
    if (m_selectedWatermarkId == id)
        return;
    m_selectedWatermarkId = id;
    if (const std::shared_ptr<Scene3D> scene = m_model.scene())
        scene->setSelectedCustomWatermarkId(id);
    refreshLayout();
}

// Both roads of an upload end here: the last image is selected, and placed on its own panel.
void CustomWatermarksPanel::showUploadedWatermark(const CustomWatermark& uploaded) {
    m_selectedWatermarkId.reset();
    selectWatermark(uploaded.id);
    // Placed while hidden (the switch off), the panel holds this image from now on.
    if (!m_placementWatermarkId)
        m_placementWatermarkId = uploaded.id;
    m_placement->placeUploadedWatermark(uploaded);
}

void CustomWatermarksPanel::openUploadDialog() {
    if (m_isUploading)
        return;
    QPointer<CustomWatermarksPanel> self(this);
    openLibraryImageDialog(this, localizedText("upload"), [self](const QStringList& files) {
        if (self)
            self->uploadFiles(files);
    });
}

void CustomWatermarksPanel::uploadFiles(const QStringList& files) {
    if (!files.isEmpty())
        m_uploads.add(LibraryFileIntake::fromFiles(files));
}

void CustomWatermarksPanel::runUploadBatch(std::shared_ptr<LibraryFileIntake> intake, std::function<void()> done) {
    m_isUploading = true;
    m_refusal->dismiss();
    refreshUploadButton();
    auto last = std::make_shared<std::optional<CustomWatermark>>();
    auto refused = std::make_shared<QStringList>();
    QPointer<CustomWatermarksPanel> self(this);
    runOneAfterAnother(
        intake->files(),
        [self, last, refused](const QString& file, std::function<void()> next) {
            if (!self)
                return;
            self->m_library.uploadWatermark(file, [self, last, refused, file, next = std::move(next)](
                                                      const Expected<CustomWatermark>& uploaded) {
                if (uploaded) {
                    *last = *uploaded;
                } else {
                    refused->append(refusedFileText(QFileInfo(file).fileName(), uploaded.error()));
                    printLibraryFailure(QStringLiteral("Failed to upload watermark from ") +
                                        QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded()) + QStringLiteral(": ") +
                                        uploaded.error().message);
                }
                if (self)
                    next();
            });
        },
        [self, last, refused, done = std::move(done)] {
            if (!self)
                return;
            if (!refused->isEmpty())
                self->m_refusal->announce(refusedFilesMessage(*refused));
            self->m_isUploading = false;
            self->loadWatermarks();
            if (const std::optional<CustomWatermark>& uploaded = *last)
                self->showUploadedWatermark(*uploaded);
            self->retranslate();
            self->refreshLayout();
            emit self->uploadsFinished();
            if (self)
                done();
        });
}

QString CustomWatermarksPanel::deleteQuestion(const QString& filename) {
    // The name is quoted here; the tables' two halves carry no quotation marks of their own.
    return localizedTextOr("delete_watermark_confirmation_prefix", QStringLiteral("Are you sure you want to delete")) +
           QStringLiteral(" '") + filename + QStringLiteral("'? ") +
           localizedTextOr("delete_watermark_confirmation_suffix", QStringLiteral("This action cannot be undone."));
}

void CustomWatermarksPanel::requestDelete(const QString& id) {
    const auto found = std::find_if(m_watermarks.begin(), m_watermarks.end(),
                                    [&](const CustomWatermark& watermark) { return watermark.id == id; });
    if (found == m_watermarks.end())
        return;
    if (m_deleteAlert)
        m_deleteAlert->deleteLater();
    m_deleteAlert = new QMessageBox(QMessageBox::Warning, localizedTextOr("delete_watermark", QStringLiteral("Delete Watermark")),
                                    deleteQuestion(found->filename), QMessageBox::NoButton, this);
    showPlainTexts(*m_deleteAlert);
    m_deleteAlert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel = m_deleteAlert->addButton(localizedTextOr("cancel", QStringLiteral("Cancel")), QMessageBox::RejectRole);
    QPushButton* remove = m_deleteAlert->addButton(localizedTextOr("delete", QStringLiteral("Delete")), QMessageBox::DestructiveRole);
    guardDestructiveAnswers(*m_deleteAlert, cancel);
    connect(m_deleteAlert, &QMessageBox::buttonClicked, this, [this, remove, id](QAbstractButton* button) {
        if (button == remove)
            confirmDelete(id);
    });
    connect(m_deleteAlert, &QObject::destroyed, this, [this] { m_deleteAlert = nullptr; });
    m_deleteAlert->open();
}

void CustomWatermarksPanel::confirmDelete(const QString& id) {
    // The deletion itself takes the image off every scene that shows it, this one included.
    const bool wasSelected = id == m_selectedWatermarkId;
    if (const Status deleted = m_library.deleteWatermark(id); !deleted) {
        printLibraryFailure(QStringLiteral("Failed to delete watermark: ") + deleted.error().message);
        return;
    }
    if (wasSelected) {
        const QList<CustomWatermark> remaining = m_library.sortedWatermarks();
        const std::shared_ptr<Scene3D> scene = m_model.scene();
        const std::optional<QString> next = remaining.isEmpty() ? std::nullopt : std::optional(remaining.first().id);
        m_selectedWatermarkId = next;
        if (scene)
            scene->setSelectedCustomWatermarkId(next);
    }
    loadWatermarks();
}

void CustomWatermarksPanel::reorderWatermarks(const QStringList& ids) {
    if (const Status reordered = m_library.reorderWatermarks(ids); !reordered) {
        printLibraryFailure(QStringLiteral("Failed to reorder watermarks: ") + reordered.error().message);
        return;
    }
    loadWatermarks();
}

} // namespace qv

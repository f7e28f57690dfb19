#include "ui/library/custom_background_selector.h"

#include "editing/appearance_commands.h"
#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "library/background_manager.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/destructive_question.h"
#include "ui/common/motion_curves.h"
#include "ui/common/named_colors.h"
#include "ui/common/plain_text.h"
#include "ui/common/text_styles.h"
#include "ui/library/library_file_intake.h"
#include "ui/library/library_icons.h"
#include "ui/library/library_texts.h"
#include "ui/library/refused_files_notice.h"
#include "ui/library/scene_binding.h"
#include "ui/library/swatch_grid.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {
namespace {

constexpr int smallSpinnerSide = 14;

void paintThumbnail(QPainter& painter, const QRectF& cell, const QString& path) {
    QPixmap thumbnail;
    if (!QPixmapCache::find(path, &thumbnail) && thumbnail.load(path))
        QPixmapCache::insert(path, thumbnail);
    if (thumbnail.isNull()) {
        painter.fillRect(cell, withAlpha(NamedColor::gray(), 0.2));
        // Drawn for the screen's pixels, so it stays sharp on a dense screen.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QRectF icon(cell.center() - QPointF(8, 8), QSizeF(16, 16));
        painter.drawPixmap(icon.toRect(), librarySymbol(QStringLiteral("photo"), NamedColor::secondaryText(), 16, ratio));
        return;
    }
    const QSizeF size = QSizeF(thumbnail.size()).scaled(cell.size(), Qt::KeepAspectRatioByExpanding);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(cell.center() - QPointF(size.width() / 2, size.height() / 2), size), thumbnail,
                       QRectF(thumbnail.rect()));
}

} // namespace

CustomBackgroundSelector::CustomBackgroundSelector(TimelineViewModel& model, BackgroundManager& library,
                                                   QWidget* parent)
    : QWidget(parent), m_model(model), m_library(library), m_uploadButton(new QToolButton),
      m_uploadSpinner(new BusyIndicator(smallSpinnerSide)),
      m_emptyState(new QWidget), m_emptyIcon(new QLabel), m_emptyTitle(new QLabel), m_emptyHint(new QLabel),
      m_grid(new SwatchGrid(AppColor::selectionGreen(), withAlpha(NamedColor::gray(), 0.35), true)),
      m_refusal(new RefusedFilesNotice) {
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addStretch();
    m_uploadButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QColor face = palette().color(QPalette::Window);
    face.setAlphaF(0.8f);
    m_uploadButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px;"
                                                 " padding: 6px 10px; }"
                                                 "QToolButton:focus { border: 1px solid palette(highlight); }")
                                      .arg(face.name(QColor::HexArgb)));
    m_uploadButton->setFont(textStyleFont(TextStyle::Caption));
    // The symbol beside the caption is as big as the caption's letters.
    const int symbol = textStyleSize(TextStyle::Caption);
    m_uploadButton->setIconSize(QSize(symbol, symbol));
    connect(m_uploadButton, &QToolButton::clicked, this, &CustomBackgroundSelector::openUploadDialog);
    // While uploading the spinner is the button's whole face.
    auto* spinnerFace = new QHBoxLayout(m_uploadButton);
    spinnerFace->setContentsMargins(10, 6, 10, 6);
    spinnerFace->addWidget(m_uploadSpinner, 0, Qt::AlignCenter);
    m_uploadSpinner->hide();
    header->addWidget(m_uploadButton);
    column->addLayout(header);

    auto* emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->setContentsMargins(12, 24, 12, 24);
    emptyColumn->setSpacing(12);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    {
        // The symbol on a faint 48-point disc.
        const qreal ratio = devicePixelRatioF();
        QPixmap disc(QSize(48, 48) * ratio);
        disc.setDevicePixelRatio(ratio);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = withAlpha(NamedColor::secondaryText(), 0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(0, 0, 48, 48));
        // A symbol of 20 points, centred.
        constexpr int symbolSize = 20;
        constexpr qreal inset = (48 - symbolSize) / 2.0;
        painter.drawPixmap(QRectF(inset, inset, symbolSize, symbolSize),
                           librarySymbol(QStringLiteral("photo"), NamedColor::secondaryText(),
                                         symbolSize, ratio),
                           QRectF(0, 0, symbolSize * ratio, symbolSize * ratio));
        painter.end();
        m_emptyIcon->setPixmap(disc);
    }
    for (QLabel* label : {m_emptyTitle, m_emptyHint}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        setTextColor(*label, NamedColor::secondaryText());
    }
    m_emptyTitle->setFont(textStyleFont(TextStyle::Caption));
    m_emptyHint->setFont(textStyleFont(TextStyle::Caption2));
    emptyColumn->addWidget(m_emptyIcon);
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptyHint);
    m_emptyState->setMinimumHeight(120);

    auto* contentHost = new QWidget;
    m_content = new QStackedLayout(contentHost);
    m_content->addWidget(m_emptyState);
    m_content->addWidget(m_grid);
    column->addWidget(contentHost);
    column->addWidget(m_refusal);
    column->addStretch();

    connect(m_grid, &SwatchGrid::cellActivated, this, [this](int index) {
        if (index >= 0 && index < m_shown.size())
            selectBackground(m_shown[index]);
    });
    connect(m_grid, &SwatchGrid::deleteRequested, this, [this](int index) {
        if (index >= 0 && index < m_shown.size())
            requestDelete(m_shown[index]);
    });
    connect(&m_library, &BackgroundManager::backgroundsChanged, this, &CustomBackgroundSelector::rebuild);
    m_binding = std::make_unique<SceneBinding>(
        this, m_model,
        [this](Scene3D& scene) {
            return QList<QMetaObject::Connection>{
                connect(&scene, &Scene3D::customBackgroundIdChanged, this, &CustomBackgroundSelector::rebuild),
                connect(&scene, &Scene3D::backgroundTypeChanged, this, &CustomBackgroundSelector::rebuild)};
        },
        [this] { rebuild(); });
    m_dropBorderAnimation.setDuration(dropBorderMilliseconds);
    m_dropBorderAnimation.setEasingCurve(easeInOutCurve());
    connect(&m_dropBorderAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dropBorderOpacity = value.toDouble();
        update();
    });
    retranslate();
    rebuild();
}

CustomBackgroundSelector::~CustomBackgroundSelector() = default;

void CustomBackgroundSelector::retranslate() {
    refreshUploadButton();
    m_emptyTitle->setText(localizedText("custom_backgrounds_empty"));
    m_emptyHint->setText(localizedText("upload_background_hint"));
    m_grid->setAccessibleName(localizedText("background_type_custom"));
}

void CustomBackgroundSelector::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CustomBackgroundSelector::rebuild() {
    m_shown = m_library.sortedBackgrounds();
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    const bool custom = scene && scene->backgroundType() == BackgroundType::Custom;
    const std::optional<QString> current = scene ? scene->customBackgroundId() : std::nullopt;
    QList<SwatchGrid::Cell> cells;
    for (const CustomBackground& background : m_shown) {
        const QString path = background.thumbnailPath;
        cells.append({[path](QPainter& painter, const QRectF& cell) { paintThumbnail(painter, cell, path); },
                      custom && current == background.id, background.filename});
    }
    m_grid->setCells(std::move(cells));
    m_content->setCurrentWidget(m_shown.isEmpty() ? m_emptyState : static_cast<QWidget*>(m_grid));
    refreshUploadButton();
}

void CustomBackgroundSelector::refreshUploadButton() {
    const bool uploading = m_pendingUploads > 0;
    m_uploadButton->setEnabled(!uploading);
    m_uploadButton->setToolButtonStyle(uploading ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    m_uploadButton->setIcon(uploading ? QIcon()
                                      : librarySymbolIcon(QStringLiteral("plus_circle_fill"),
                                                          palette().color(QPalette::ButtonText),
                                                          m_uploadButton->iconSize().width()));
    m_uploadButton->setText(uploading ? QString() : localizedText("upload_background_image"));
    m_uploadButton->setAccessibleName(uploading ? localizedText("uploading") : QString());
    m_uploadSpinner->setVisible(uploading);
    // The spinner with the button's padding, so the face keeps its size without text.
    m_uploadButton->setMinimumSize(uploading ? m_uploadButton->layout()->totalMinimumSize() : QSize(0, 0));
}

void CustomBackgroundSelector::selectBackground(const CustomBackground& background) {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    EditHistoryManager* history = m_model.editHistoryManager();
    if (!scene || !history)
        return;
    if (scene->customBackgroundId() == background.id && scene->backgroundType() == BackgroundType::Custom)
        return;
    history->execute(std::make_shared<CustomBackgroundSelectionCommand>(scene.get(), scene->backgroundType(),
                                                                        scene->customBackgroundId(), background.id));
}

void CustomBackgroundSelector::openUploadDialog() {
    if (m_pendingUploads > 0)
        return;
    QPointer<CustomBackgroundSelector> self(this);
    openLibraryImageDialog(this, localizedText("upload_background_image"), [self](const QStringList& files) {
        if (self)
            self->uploadBackgrounds(files);
    });
}

void CustomBackgroundSelector::uploadBackgrounds(const QStringList& files) {
    uploadIntake(LibraryFileIntake::fromFiles(files));
}

void CustomBackgroundSelector::uploadIntake(std::shared_ptr<LibraryFileIntake> intake) {
    if (intake->files().isEmpty() && intake->failedItems().isEmpty())
        return;
    m_pendingUploads += int(intake->files().size());
    m_refusal->dismiss();
    refreshUploadButton();
    auto refused = std::make_shared<QStringList>();
    for (const RefusedItem& item : intake->failedItems())
        refused->append(refusedFileText(item.name, item.error));
    QPointer<CustomBackgroundSelector> self(this);
    runOneAfterAnother(
        intake->files(),
        [self, refused](const QString& file, std::function<void()> next) {
            if (!self)
                return;
            self->m_library.addBackground(
                file, std::nullopt, [self, refused, file, next = std::move(next)](const Expected<CustomBackground>& added) {
                    if (!self)
                        return;
                    if (added)
                        self->selectBackground(*added);
                    else
                        refused->append(refusedFileText(QFileInfo(file).fileName(), added.error()));
                    self->m_pendingUploads = std::max(0, self->m_pendingUploads - 1);
                    self->rebuild();
                    next();
                });
        },
        [self, intake, refused] {
            // `intake` keeps the temporary files of dropped image data until here.
            if (!self)
                return;
            if (!refused->isEmpty())
                self->m_refusal->announce(refusedFilesMessage(*refused));
            emit self->uploadsFinished();
        });
}

void CustomBackgroundSelector::requestDelete(const CustomBackground& background) {
    if (m_deleteAlert)
        m_deleteAlert->deleteLater();
    m_deleteAlert = new QMessageBox(QMessageBox::Warning, localizedText("delete_background_title"),
                                    localizedText("delete_background_message") + QLatin1Char('\n') + background.filename,
                                    QMessageBox::NoButton, this);
    showPlainTexts(*m_deleteAlert);
    m_deleteAlert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel = m_deleteAlert->addButton(localizedText("cancel"), QMessageBox::RejectRole);
    QPushButton* remove = m_deleteAlert->addButton(localizedText("delete"), QMessageBox::DestructiveRole);
    guardDestructiveAnswers(*m_deleteAlert, cancel);
    connect(m_deleteAlert, &QMessageBox::buttonClicked, this, [this, remove, background](QAbstractButton* button) {
        if (button == remove)
            confirmDelete(background);
    });
    connect(m_deleteAlert, &QObject::destroyed, this, [this] { m_deleteAlert = nullptr; });
    m_deleteAlert->open();
}

// The deletion takes the image off every scene that shows it, this one included: each falls
// back to its wallpaper.
void CustomBackgroundSelector::confirmDelete(const CustomBackground& background) {
    if (!m_library.deleteBackground(background.id))
        return;
    rebuild();
}

QRect CustomBackgroundSelector::dropZoneRect() const {
    return m_content->parentWidget()->geometry();
}

void CustomBackgroundSelector::setDropTarget(bool value) {
    if (m_isDropTarget == value)
        return;
    m_isDropTarget = value;
    m_dropBorderAnimation.stop();
    m_dropBorderAnimation.setStartValue(m_dropBorderOpacity);
    m_dropBorderAnimation.setEndValue(value ? 1.0 : 0.0);
    m_dropBorderAnimation.start();
}

void CustomBackgroundSelector::dragEnterEvent(QDragEnterEvent* event) {
    if (!LibraryFileIntake::acceptsDrag(*event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    setDropTarget(true);
}

void CustomBackgroundSelector::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTarget(false);
}

void CustomBackgroundSelector::dropEvent(QDropEvent* event) {
    setDropTarget(false);
    event->acceptProposedAction();
    uploadIntake(LibraryFileIntake::fromDrop(*event->mimeData(), QStringLiteral("dropped-background-")));
}

void CustomBackgroundSelector::paintEvent(QPaintEvent*) {
    if (m_dropBorderOpacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor green = AppColor::selectionGreen();
    green.setAlphaF(m_dropBorderOpacity);
    QPen pen(green, 2, Qt::CustomDashLine);
    pen.setDashPattern({3, 3}); // 6-point dashes at width 2
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(dropZoneRect()).adjusted(1, 1, -1, -1), 10, 10);
}

} // namespace qv

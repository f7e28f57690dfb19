#include "ui/editor/editor_title_bar.h"

#include "base/logging.h"
#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "export/renderer.h"
#include "project/localized_text.h"
#include "ui/common/destructive_question.h"
#include "ui/common/not_opened_alert.h"
#include "ui/common/plain_text.h"
#include "ui/common/shortcut_hover_popover.h"
#include "ui/common/named_colors.h"
#include "ui/common/svg_symbol.h"
#include "ui/common/text_styles.h"
#include "ui/editor/export_button.h"
#include "ui/editor/export_failure_message.h"
#include "ui/editor/project_name_editor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent>

namespace qv {

namespace {

// The delete, undo and redo symbols, in points.
constexpr int symbolSize = 12;

QToolButton* iconButton(const QString& symbol, const QColor& color, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(tintedSvgIcon(QStringLiteral(":/icons/editor/%1.svg").arg(symbol), color, symbolSize));
    button->setIconSize(QSize(symbolSize, symbolSize));
    button->setAutoRaise(true);
    // Tab reaches it; a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

EditorTitleBar::EditorTitleBar(TimelineViewModel& model, EditHistoryManager& history, const QString& projectName,
                               const std::optional<QString>& originalFile, SceneEnvironment environment,
                               QWidget* parent)
    : QWidget(parent), m_model(model), m_history(history), m_environment(std::move(environment)),
      m_nameEditor(new ProjectNameEditor(projectName, this)),
      // The buttons are made in the order they stand, left to right: Tab follows that order.
      m_sourceFile(originalFile ? new QPushButton(this) : nullptr),
      m_delete(iconButton(QStringLiteral("trash"), NamedColor::red(), this)),
      m_undo(iconButton(QStringLiteral("arrow.uturn.backward"), NamedColor::primaryText(), this)),
      m_redo(iconButton(QStringLiteral("arrow.uturn.forward"), NamedColor::primaryText(), this)),
      m_undoHover(new ShortcutHoverPopover(*m_undo, QKeySequence(Qt::CTRL | Qt::Key_Z))),
      m_redoHover(new ShortcutHoverPopover(*m_redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z))),
      m_exportButton(new ExportButton(model, this)) {
    setObjectName(QStringLiteral("editorTitleBar"));
    setFixedHeight(40);
    m_delete->setObjectName(QStringLiteral("deleteProjectButton"));
    m_undo->setObjectName(QStringLiteral("undoButton"));
    m_redo->setObjectName(QStringLiteral("redoButton"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addStretch();
    layout->addWidget(m_nameEditor);
    layout->addStretch();
    auto* commands = new QHBoxLayout;
    commands->setSpacing(8);
    if (m_sourceFile) {
        m_sourceFile->setObjectName(QStringLiteral("sourceFileButton"));
        m_sourceFile->setFont(textStyleFont(TextStyle::Footnote));
        m_sourceFile->setFocusPolicy(Qt::TabFocus);
        connect(m_sourceFile, &QPushButton::clicked, this, &EditorTitleBar::revealSourceFileRequested);
        commands->addWidget(m_sourceFile);
    }
    commands->addSpacing(70);
    commands->addWidget(m_delete);
    auto* historyGroup = new QWidget(this);
    historyGroup->setObjectName(QStringLiteral("historyGroup"));
    historyGroup->setStyleSheet(
        QStringLiteral("#historyGroup { background: %1; border-radius: 6px; }")
            .arg(styleSheetColor(withAlpha(NamedColor::gray(), 0.1))));
    auto* historyLayout = new QHBoxLayout(historyGroup);
    historyLayout->setContentsMargins(8, 4, 8, 4);
    historyLayout->setSpacing(16);
    historyLayout->addWidget(m_undo);
    historyLayout->addWidget(m_redo);
    commands->addWidget(historyGroup, 0, Qt::AlignVCenter);
    commands->addWidget(m_exportButton);
    layout->addLayout(commands);

    m_nameEditor->setPackagePlace({model.projectDirectory(), model.originalFile()});
    connect(m_nameEditor, &ProjectNameEditor::nameChanged, this, &EditorTitleBar::renamed);
    connect(m_undo, &QToolButton::clicked, &m_history, &EditHistoryManager::undo);
    connect(m_redo, &QToolButton::clicked, &m_history, &EditHistoryManager::redo);
    connect(&m_history, &EditHistoryManager::changed, this, &EditorTitleBar::updateHistoryButtons);
    connect(m_delete, &QToolButton::clicked, this, &EditorTitleBar::confirmDeletion);
    connect(m_exportButton, &ExportButton::renderRequested, this, &EditorTitleBar::startExport);
    // The export reads the project's folder from the moment it is asked for.
    connect(this, &EditorTitleBar::exportingChanged, m_delete, [this](bool exporting) { m_delete->setEnabled(!exporting); });
    updateHistoryButtons();
    sceneChanged();
    retranslate();
}

bool EditorTitleBar::isRendering() const {
    return m_exportButton->isRendering();
}

void EditorTitleBar::sceneChanged() {
    if (const auto scene = m_model.scene()) {
        const VideoConfig& config = *scene->videoConfig();
        if (config.inputWidth > 0 && config.inputHeight > 0) {
            m_exportButton->setSource(config.inputWidth / config.inputHeight,
                                      QSizeF(config.inputWidth, config.inputHeight));
            return;
        }
    }
    m_exportButton->setSource(16.0 / 9.0, QSizeF(1920, 1080));
}

void EditorTitleBar::updateHistoryButtons() {
    m_undo->setEnabled(m_history.canUndo());
    m_redo->setEnabled(m_history.canRedo());
}

void EditorTitleBar::confirmDeletion() {
    if (m_deleteConfirmation || m_exporting)
        return;
    m_deleteConfirmation = new QMessageBox(QMessageBox::Warning, localizedText("confirm_delete_project"),
                                           localizedText("delete_project_warning"), QMessageBox::NoButton, this);
    m_deleteConfirmation->setObjectName(QStringLiteral("deleteConfirmation"));
    m_deleteConfirmation->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = m_deleteConfirmation->addButton(localizedText("delete_project"),
                                                          QMessageBox::DestructiveRole);
    guardDestructiveAnswers(*m_deleteConfirmation,
                            m_deleteConfirmation->addButton(localizedText("cancel"), QMessageBox::RejectRole));
    connect(m_deleteConfirmation, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* button) {
        if (button == remove)
            m_model.closeEditor();
    });
    m_deleteConfirmation->open();
}

void EditorTitleBar::startExport(const QString& outputPath, QSizeF size, int frameRate, double quality) {
    m_lastOutputPath = outputPath;
    const auto scene = m_model.scene();
    if (!scene) {
        QV_LOG_WARNING("Export not started: the editor has no scene");
        m_exportButton->setRendering(false);
        return;
    }
    setExporting(true);
    // The export scenes read the media and event files, the renderer sets up its GL contexts:
    // both off the main thread (where the preview's context is current).
    const SceneConfig settings = scene->makeSceneConfig();
    const QString directory = scene->projectDirectory();
    const VideoConfigPtr videoConfig = scene->videoConfig();
    const SceneEnvironment environment = m_environment;
    QtConcurrent::run([=]() -> Expected<std::shared_ptr<Renderer>> {
        std::vector<std::shared_ptr<Scene3D>> scenes;
        for (int lane = 0; lane < Renderer::recommendedLaneCount(); ++lane)
            scenes.push_back(Scene3D::forExport(directory, settings, videoConfig, environment));
        auto renderer = Renderer::create(std::move(scenes), size, frameRate, quality);
        if (renderer)
            (*renderer)->moveToThread(QCoreApplication::instance()->thread());
        return renderer;
    }).then(this, [this, outputPath](Expected<std::shared_ptr<Renderer>> renderer) {
        if (!renderer) {
            ExportResult failed;
            failed.outputPath = outputPath;
            failed.error = renderer.error();
            finishExport(failed);
            return;
        }
        const std::shared_ptr<Renderer> started = *renderer;
        connect(started.get(), &Renderer::progressChanged, m_exportButton, &ExportButton::setProgress);
        connect(started.get(), &Renderer::finished, this, &EditorTitleBar::finishExport);
        // Its GL contexts go off the main thread as they came: torn down here, they leave the
        // window's own context unusable and the editor black. The renderer lets go of itself
        // once it has reported; the last reference then moves to a worker.
        connect(started.get(), &Renderer::finished, QCoreApplication::instance(), [renderer = started]() mutable {
            QTimer::singleShot(0, QCoreApplication::instance(), [renderer = std::move(renderer)]() mutable {
                if (!renderer)
                    return;
                renderer->moveToThread(nullptr);
                QThreadPool::globalInstance()->start([renderer = std::move(renderer)]() mutable { renderer.reset(); });
            });
        });
        started->startProcessing(outputPath, [button = QPointer<ExportButton>(m_exportButton), this] {
            if (!button)
                return;
            button->exportStarted();
        });
    });
}

void EditorTitleBar::finishExport(const ExportResult& result) {
    m_exportButton->setProgress(0);
    m_exportButton->setRendering(false);
    setExporting(false);
    if (result.succeeded()) {
        // Named on the sheet too: without a file manager nothing else would tell where it is.
        m_exportButton->exportSucceeded(result.outputPath);
        revealOrShowPath(result.outputPath, this);
    } else if (!result.wasCancelled()) {
        QV_LOG_ERROR("Export failed: {}", result.error->description());
        const ExportFailureMessage message = exportFailureMessage(*result.error, result.outputPath);
        auto* alert =
            new QMessageBox(QMessageBox::Warning, localizedText("export_failed"), message.text, QMessageBox::Ok, this);
        alert->setInformativeText(message.detail);
        showPlainTexts(*alert);
        alert->setObjectName(QStringLiteral("exportFailedAlert"));
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->open();
    }
    emit exportFinished(result);
}

void EditorTitleBar::setExporting(bool exporting) {
    if (m_exporting == exporting)
        return;
    m_exporting = exporting;
    emit exportingChanged(exporting);
}

void EditorTitleBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void EditorTitleBar::retranslate() {
    if (m_sourceFile)
        m_sourceFile->setText(localizedText("view_original_file"));
    m_delete->setToolTip(localizedText("delete_and_record_again"));
    m_delete->setAccessibleName(m_delete->toolTip());
    m_undoHover->setDescription(localizedText("undo"));
    m_redoHover->setDescription(localizedText("redo"));
}

} // namespace qv

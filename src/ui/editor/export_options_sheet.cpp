#include "ui/editor/export_options_sheet.h"

#include "project/localized_text.h"
#include "ui/common/choice_set.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/common/prominent_button.h"
#include "ui/common/text_styles.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QString optionButtonStyle() {
    return QStringLiteral("QPushButton { padding: 6px 4px; border: 1px solid %2; border-radius: 6px;"
                          " background: palette(window); color: %3; }"
                          "QPushButton:checked { background: %1; color: white; }"
                          "QPushButton:disabled { color: %4; }")
        .arg(AppColor::appAccent().name(), styleSheetColor(withAlpha(NamedColor::gray(), 0.3)),
             styleSheetColor(NamedColor::primaryText()), styleSheetColor(NamedColor::tertiaryText()));
}

QLabel* heading(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(textStyleFont(TextStyle::Headline));
    return label;
}

QLabel* secondaryLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    setTextColor(*label, NamedColor::secondaryText());
    label->setFont(fixedSizeFont(13));
    return label;
}

} // namespace

ExportOptionsSheet::ExportOptionsSheet(double aspectRatio, QSizeF originalSize, QWidget* parent)
    : QDialog(parent), m_aspectRatio(aspectRatio), m_originalSize(originalSize),
      m_resolutionHeading(heading(this)), m_frameRateHeading(heading(this)), m_qualityHeading(heading(this)),
      m_resolutions(new QButtonGroup(this)), m_frameRates(new QButtonGroup(this)),
      m_qualities(new QButtonGroup(this)), m_description(secondaryLine(this)), m_preparingLine(secondaryLine(this)),
      m_progressGroup(new QWidget(this)), m_progressBar(new QProgressBar(m_progressGroup)),
      m_progressLine(secondaryLine(m_progressGroup)), m_elapsedLine(secondaryLine(m_progressGroup)),
      m_finishedGroup(new QWidget(this)), m_finishedTitle(heading(m_finishedGroup)),
      m_finishedHint(secondaryLine(m_finishedGroup)), m_finishedPath(new QLineEdit(m_finishedGroup)),
      m_cancel(new QPushButton(this)), m_export(new QPushButton(this)) {
    setObjectName(QStringLiteral("exportOptionsSheet"));
    setFixedWidth(400);

    QList<QPair<QString, int>> resolutions;
    for (ResolutionOption option : allResolutionOptions())
        resolutions.append({rawValue(option), int(option)});
    QList<QPair<QString, int>> frameRates;
    for (FrameRateOption option : allFrameRateOptions())
        frameRates.append({buttonLabel(option), int(option)});
    QList<QPair<QString, int>> qualities;
    for (VideoQuality quality : allVideoQualities())
        qualities.append({QString(), int(quality)});

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addWidget(m_resolutionHeading);
    layout->addWidget(optionRow(*m_resolutionHeading, m_resolutions, resolutions));
    layout->addWidget(m_description);
    layout->addSpacing(8);
    layout->addWidget(m_frameRateHeading);
    layout->addWidget(optionRow(*m_frameRateHeading, m_frameRates, frameRates));
    layout->addSpacing(8);
    layout->addWidget(m_qualityHeading);
    layout->addWidget(optionRow(*m_qualityHeading, m_qualities, qualities));
    layout->addStretch();
    layout->addWidget(m_preparingLine);

    auto* progressLayout = new QVBoxLayout(m_progressGroup);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(8);
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    progressLayout->addWidget(m_progressBar);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progressLine);
    progressRow->addStretch();
    m_elapsedLine->setFont(monospacedFont(fixedSizeFont(13)));
    progressRow->addWidget(m_elapsedLine);
    progressLayout->addLayout(progressRow);
    layout->addWidget(m_progressGroup);

    // The file is named whether or not a file manager can show it: the path can be selected
    // and copied, however long it is.
    auto* finishedLayout = new QVBoxLayout(m_finishedGroup);
    finishedLayout->setContentsMargins(0, 0, 0, 0);
    finishedLayout->setSpacing(4);
    m_finishedGroup->setObjectName(QStringLiteral("exportFinished"));
    finishedLayout->addWidget(m_finishedTitle);
    finishedLayout->addWidget(m_finishedHint);
    m_finishedPath->setObjectName(QStringLiteral("exportFinishedPath"));
    m_finishedPath->setReadOnly(true);
    m_finishedHint->setBuddy(m_finishedPath); // which names it
    finishedLayout->addWidget(m_finishedPath);
    layout->addWidget(m_finishedGroup);

    auto* buttons = new QHBoxLayout;
    // Return exports wherever the focus is: a focused button of a dialog would otherwise become
    // the default while it has the focus (an option just clicked, or Cancel).
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    m_export->setDefault(true);
    makeProminent(*m_export);
    m_export->setObjectName(QStringLiteral("exportConfirmButton"));
    buttons->addWidget(m_export);
    layout->addLayout(buttons);

    connect(m_resolutions, &QButtonGroup::idClicked, this, [this](int id) {
        ExportOptions::store(ResolutionOption(id));
        refresh();
    });
    connect(m_frameRates, &QButtonGroup::idClicked, this, [this](int id) {
        ExportOptions::store(FrameRateOption(id));
        refresh();
    });
    connect(m_qualities, &QButtonGroup::idClicked, this, [this](int id) {
        ExportOptions::store(VideoQuality(id));
        refresh();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_export, &QPushButton::clicked, this, [this] { emit exportRequested(ExportOptions::stored()); });
    retranslate();
}

QWidget* ExportOptionsSheet::optionRow(QLabel& heading, QButtonGroup* group, const QList<QPair<QString, int>>& options) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const auto& [label, id] : options) {
        auto* button = new QPushButton(label, row);
        button->setAutoDefault(false);
        button->setCheckable(true);
        button->setStyleSheet(optionButtonStyle());
        button->setFont(fixedSizeFont(13));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(button, id);
        layout->addWidget(button, 1);
    }
    heading.setBuddy(row); // which names the set
    makeChoiceSet(*row, *group);
    return row;
}

void ExportOptionsSheet::setRendering(bool rendering) {
    m_rendering = rendering;
    refresh();
}

void ExportOptionsSheet::setProgress(double progress) {
    m_progress = progress;
    refresh();
}

void ExportOptionsSheet::setPreparing(bool preparing) {
    m_preparing = preparing;
    refresh();
}

void ExportOptionsSheet::setElapsed(std::optional<double> seconds) {
    m_elapsed = seconds;
    refresh();
}

void ExportOptionsSheet::setFinishedFile(const std::optional<QString>& path) {
    m_finishedFile = path;
    refresh();
}

QString ExportOptionsSheet::descriptionText() const {
    return m_description->text();
}

QString ExportOptionsSheet::progressText() const {
    return m_progressLine->text();
}

QString ExportOptionsSheet::finishedText() const {
    if (!m_finishedFile)
        return {};
    return m_finishedTitle->text() + u'\n' + m_finishedHint->text() + u'\n' + m_finishedPath->text();
}

QAbstractButton* ExportOptionsSheet::optionButton(const QString& label) const {
    for (QButtonGroup* group : {m_resolutions, m_frameRates, m_qualities})
        for (QAbstractButton* button : group->buttons())
            if (button->text() == label)
                return button;
    return nullptr;
}

void ExportOptionsSheet::refresh() {
    const ExportOptions stored = ExportOptions::stored();
    m_resolutions->button(int(stored.resolution))->setChecked(true);
    m_frameRates->button(int(stored.frameRate))->setChecked(true);
    m_qualities->button(int(stored.quality))->setChecked(true);
    m_description->setText(displayText(stored.resolution, m_aspectRatio, m_originalSize));

    for (QButtonGroup* group : {m_resolutions, m_frameRates, m_qualities})
        for (QAbstractButton* button : group->buttons())
            button->setEnabled(!m_rendering);
    m_cancel->setEnabled(!m_rendering);
    m_export->setEnabled(!m_rendering && !m_preparing);

    const bool finished = m_finishedFile.has_value();
    const bool resized = m_preparingLine->isVisibleTo(this) != m_preparing ||
                         m_progressGroup->isVisibleTo(this) != m_rendering ||
                         m_finishedGroup->isVisibleTo(this) != finished;
    m_preparingLine->setVisible(m_preparing);
    m_progressGroup->setVisible(m_rendering);
    m_finishedGroup->setVisible(finished);
    // The end, with the file's name, is in view.
    if (m_finishedPath->text() != m_finishedFile.value_or(QString()))
        m_finishedPath->setText(m_finishedFile.value_or(QString()));
    m_progressBar->setValue(int(m_progress * 1000));
    m_progressLine->setText(localizedText("exporting") + QStringLiteral(" - ") +
                            QString::number(qint64(m_progress * 100)) + QLatin1Char('%'));
    m_elapsedLine->setVisible(m_elapsed.has_value());
    m_elapsedLine->setText(m_elapsed ? formatTime(*m_elapsed) : QString());
    // The sheet follows its lines both ways: a hidden progress leaves no empty gap behind.
    if (resized)
        adjustSize();
}

void ExportOptionsSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opened again, the sheet starts at its default button, not where the focus was when it
    // closed (Cancel), nor at the first button of the focus chain (the path field hidden until
    // an export ends comes before both).
    if (m_export->isEnabled())
        m_export->setFocus();
}

void ExportOptionsSheet::reject() {
    if (!m_rendering)
        QDialog::reject();
}

void ExportOptionsSheet::closeEvent(QCloseEvent* event) {
    if (m_rendering) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ExportOptionsSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ExportOptionsSheet::retranslate() {
    setWindowTitle(localizedText("export_video"));
    m_resolutionHeading->setText(localizedText("output_resolution"));
    m_frameRateHeading->setText(localizedText("output_frame_rate"));
    m_qualityHeading->setText(localizedText("bitrate"));
    // The stored resolution values are also the keys of their labels ("原始" reads "Original").
    for (ResolutionOption option : allResolutionOptions())
        m_resolutions->button(int(option))->setText(localizedText(rawValue(option).toUtf8().constData()));
    for (VideoQuality quality : allVideoQualities())
        m_qualities->button(int(quality))->setText(localizedText(displayNameKey(quality).toUtf8().constData()));
    m_preparingLine->setText(localizedText("preparing"));
    m_finishedTitle->setText(localizedText("export_finished"));
    m_finishedHint->setText(localizedText("export_saved_at"));
    m_cancel->setText(localizedText("cancel"));
    m_export->setText(localizedText("export_video"));
    refresh();
}

} // namespace qv

#include "ui/settings/recording_settings_page.h"

#include "base/logging.h"
#include "base/settings_keys.h"
#include "project/file_path_manager.h"
#include "project/localized_text.h"
#include "recording/record_engine.h"
#include "ui/common/named_colors.h"
#include "ui/common/plain_text.h"
#include "ui/common/prominent_button.h"
#include "ui/common/text_styles.h"
#include "ui/settings/middle_elided_label.h"
#include "ui/settings/settings_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QtConcurrent>

#include <optional>

namespace qv {

namespace {

QString pickDirectory(QWidget* parent) {
    QFileDialog dialog(parent, localizedText("choose_directory_message"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, localizedText("choose_recording_directory"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// A number as the system's region writes it, or with the other decimal mark: a keyboard or a
// habit of another region types "7.5" where the system writes "7,5".
std::optional<double> readDecimal(const QString& typed) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    const QString mark = locale.decimalPoint();
    QString text = typed.trimmed();
    bool ok = false;
    double value = locale.toDouble(text, &ok);
    if (ok)
        return value;
    for (const QString& other : {QStringLiteral("."), QStringLiteral(",")}) {
        if (other != mark)
            text.replace(other, mark);
    }
    value = locale.toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A number as the system's region writes it, whole however large ("1000000", not "1e+06"), and
// without group separators, which the field does not read back.
QString shownDecimal(double value) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

RecordingSettingsPage::RecordingSettingsPage(QWidget* parent)
    : QWidget(parent), m_picker(pickDirectory), m_desktopFiles(new QCheckBox), m_preventSleep(new QCheckBox),
      m_path(nullptr), m_choose(new QPushButton), m_reset(new QPushButton), m_threshold(new QLineEdit),
      m_gigabytes(new QLabel) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* form = new SettingsForm(this);
    m_preventSleepDescription = makeSecondaryLabel(form, textStyleFont(TextStyle::Footnote));
    m_path = new MiddleElidedLabel(2, form);
    m_path->setFont(monospacedFont(fixedSizeFont(11)));
    setTextColor(*m_path, NamedColor::secondaryText());
    m_tree = makeSecondaryLabel(form, monospacedFont(fixedSizeFont(10)));
    // Said only while a start waits for the storage answer: that start records into the folder
    // the question was about.
    m_folderWaits = makeSecondaryLabel(form, textStyleFont(TextStyle::Footnote));
    m_folderError = plainTextLabel({}, form);
    m_folderError->setWordWrap(true);
    setTextColor(*m_folderError, NamedColor::red());
    m_freeSpace = makeSecondaryLabel(form, monospacedFont(fixedSizeFont(11)));
    m_freeSpace->setWordWrap(false);

    auto addRow = [&](QWidget* control, QWidget* named = nullptr) {
        auto* row = new SettingsRow(control, form, SettingsRow::Control::natural, named);
        m_rows.append(row);
        form->addWidget(row);
        return row;
    };
    addRow(m_desktopFiles);
    form->addDivider();
    addRow(m_preventSleep);
    form->addWidget(m_preventSleepDescription);
    form->addDivider();

    // The location: the folder's path with its buttons, beside the row's label.
    auto* location = new QWidget(form);
    auto* locationLayout = new QVBoxLayout(location);
    locationLayout->setContentsMargins(0, 0, 0, 0);
    locationLayout->setSpacing(4);
    auto* pathRow = new QHBoxLayout;
    auto* pathColumn = new QVBoxLayout;
    pathColumn->setSpacing(2);
    pathColumn->addWidget(m_path);
    pathColumn->addWidget(m_tree);
    pathRow->addLayout(pathColumn, 1);
    makeProminent(*m_choose, ControlSize::Small);
    m_choose->setAutoDefault(false);
    pathRow->addWidget(m_choose, 0, Qt::AlignTop);
    locationLayout->addLayout(pathRow);
    auto* resetRow = new QHBoxLayout;
    m_reset->setFlat(true);
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 0; color: %1; }"
                                          "QPushButton:hover, QPushButton:focus { text-decoration: underline; }"
                                          "QPushButton:disabled { color: %2; text-decoration: none; }")
                               .arg(styleSheetColor(NamedColor::secondaryText()), styleSheetColor(NamedColor::tertiaryText())));
    resetRow->addWidget(m_reset);
    resetRow->addStretch();
    locationLayout->addLayout(resetRow);
    locationLayout->addWidget(m_folderWaits);
    locationLayout->addWidget(m_folderError);
    m_locationRow = new SettingsRow(location, form, SettingsRow::Control::fills);
    form->addWidget(m_locationRow);
    form->addDivider();

    auto* threshold = new QWidget(form);
    auto* thresholdLayout = new QHBoxLayout(threshold);
    thresholdLayout->setContentsMargins(0, 0, 0, 0);
    m_threshold->setFixedWidth(80);
    thresholdLayout->addWidget(m_threshold);
    thresholdLayout->addWidget(m_gigabytes);
    setTextColor(*m_gigabytes, NamedColor::secondaryText());
    addRow(threshold, m_threshold);
    form->addDivider();
    addRow(m_freeSpace);
    layout->addWidget(form);
    layout->addStretch();

    m_desktopFiles->setChecked(SettingsKeys::desktopFilesIgnore.read());
    m_preventSleep->setChecked(SettingsKeys::preventSleepDuringRecording.read());
    showThreshold();
    connect(m_desktopFiles, &QCheckBox::toggled, this, [](bool on) { SettingsKeys::desktopFilesIgnore.write(on); });
    connect(m_preventSleep, &QCheckBox::toggled, this,
            [](bool on) { SettingsKeys::preventSleepDuringRecording.write(on); });
    connect(m_threshold, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Any number is stored as typed; text that is not a number is not.
        if (const std::optional<double> value = readDecimal(text))
            SettingsKeys::storageWarningThreshold.write(*value);
        measureFreeSpace();
    });
    connect(m_choose, &QPushButton::clicked, this, &RecordingSettingsPage::showDirectoryPicker);
    connect(m_reset, &QPushButton::clicked, this, &RecordingSettingsPage::resetToDefaultDirectory);
    connect(&RecordEngine::shared(), &RecordEngine::stateChanged, this, &RecordingSettingsPage::showFolder);

    retranslate();
    showFolder();
    measureFreeSpace();
}

void RecordingSettingsPage::showDirectoryPicker() {
    const QString chosen = m_picker(this);
    if (chosen.isEmpty() || !folderMayChange()) return;
    const QString previous = ProjectSettingsKeys::customRecordingDirectory.read();
    const bool previousConfigured = ProjectSettingsKeys::defaultDirectoryConfigured.read();
    const Status status = FilePathManager::shared().setCustomRecordingDirectory(chosen);
    if (status.ok()) {
        m_folderError->clear();
    } else {
        // A folder that cannot hold projects is not kept: the previous choice comes back.
        QV_LOG_ERROR("Failed to set custom recording directory: {}", status.error().description().toStdString());
        if (previous.isEmpty()) ProjectSettingsKeys::customRecordingDirectory.reset();
        else ProjectSettingsKeys::customRecordingDirectory.write(previous);
        ProjectSettingsKeys::defaultDirectoryConfigured.write(previousConfigured);
        m_folderError->setText(localizedText("choose_directory_failed") + QLatin1Char('\n') +
                               localizedText("folder_not_created").arg(QDir(chosen).filePath(QStringLiteral("projects"))) +
                               QLatin1Char('\n') + localizedText("choose_directory_failed_message"));
    }
    showFolder();
    measureFreeSpace();
}

void RecordingSettingsPage::resetToDefaultDirectory() {
    if (!folderMayChange()) return;
    const Status status = FilePathManager::shared().resetRecordingDirectoryToDefault();
    if (!status.ok()) {
        QV_LOG_ERROR("Failed to reset to default directory: {}", status.error().description().toStdString());
        m_folderError->setText(localizedText("choose_directory_failed") + QLatin1Char('\n') +
                               localizedText("folder_not_created").arg(FilePathManager::shared().projectsDirectory()));
    } else {
        m_folderError->clear();
    }
    showFolder();
    measureFreeSpace();
}

void RecordingSettingsPage::showFolder() {
    m_path->setText(QDir::toNativeSeparators(FilePathManager::shared().recordingRootDirectory()));
    m_reset->setVisible(!ProjectSettingsKeys::customRecordingDirectory.read().isEmpty());
    m_folderError->setVisible(!m_folderError->text().isEmpty());
    const bool mayChange = folderMayChange();
    m_choose->setEnabled(mayChange);
    m_reset->setEnabled(mayChange);
    m_folderWaits->setVisible(!mayChange);
}

bool RecordingSettingsPage::folderMayChange() {
    return RecordEngine::shared().state() != RecordEngine::State::askingForStorage;
}

void RecordingSettingsPage::measureFreeSpace() {
    // The volume query may stall on a network or removable disk: it runs off the main thread.
    const int measurement = ++m_measurement;
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, measurement] {
        watcher->deleteLater();
        if (measurement != m_measurement) return;
        m_freeSpaceText = watcher->result();
        retranslate();
        emit freeSpaceShown();
    });
    watcher->setFuture(QtConcurrent::run([] {
        const Expected<StorageCheckResult> result = FilePathManager::shared().checkStorageSpace(0);
        return result ? FilePathManager::formatStorageSize(result->availableBytes) : QString();
    }));
}

void RecordingSettingsPage::showThreshold() {
    m_threshold->setText(shownDecimal(SettingsKeys::storageWarningThreshold.read()));
}

void RecordingSettingsPage::retranslate() {
    m_rows[0]->setText(localizedText("desktop_files_ignore"));
    m_rows[1]->setText(localizedText("prevent_sleep_during_recording"));
    m_preventSleepDescription->setText(localizedText("prevent_sleep_during_recording_description"));
    // Read with the check box it explains.
    m_preventSleep->setAccessibleDescription(m_preventSleepDescription->text());
    m_locationRow->setText(localizedText("recording_location"));
    m_tree->setText(QStringLiteral("└── projects/    # ") + localizedText("recording_location_projects"));
    m_choose->setText(localizedText("choose_directory"));
    m_reset->setText(localizedText("reset_to_default"));
    m_folderWaits->setText(localizedText("recording_location_waits"));
    m_rows[2]->setText(localizedText("storage_warning_threshold"));
    m_gigabytes->setText(localizedText("GB"));
    m_rows[3]->setText(localizedText("current_available_space"));
    if (m_freeSpaceText)
        m_freeSpace->setText(m_freeSpaceText->isEmpty() ? localizedText("unavailable") : *m_freeSpaceText);
}

void RecordingSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    // The number follows the system's region, not the in-app language.
    if (event->type() == QEvent::LocaleChange && !m_threshold->hasFocus()) showThreshold();
    QWidget::changeEvent(event);
}

} // namespace qv

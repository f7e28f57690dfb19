#include "ui/editor/export_button.h"

#include "base/logging.h"
#include "base/notification_center.h"
#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "ui/common/prominent_button.h"
#include "ui/editor/export_options_sheet.h"
#include "ui/editor/export_save_panel.h"

#include <QDateTime>
#include <QEvent>
#include <QFontInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qv {

ExportButton::ExportButton(TimelineViewModel& model, QWidget* parent)
    : QPushButton(parent), m_model(model), m_elapsedTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("exportButton"));
    setIcon(QIcon(QStringLiteral(":/icons/editor/square.and.arrow.up.svg")));
    // The small size: its label and symbol fit the title bar's 18-pixel frame.
    makeProminent(*this, ControlSize::Small);
    // The symbol is as big as the label beside it.
    const int symbol = QFontInfo(font()).pixelSize();
    setIconSize(QSize(symbol, symbol));
    m_elapsedTimer->setInterval(1000);
    connect(m_elapsedTimer, &QTimer::timeout, this, &ExportButton::updateSheet);
    connect(this, &QPushButton::clicked, this, &ExportButton::openSheet);
    retranslate();
}

ExportButton::~ExportButton() {
    delete m_sheet;
}

void ExportButton::setSource(double aspectRatio, QSizeF originalSize) {
    m_aspectRatio = aspectRatio;
    m_originalSize = originalSize;
}

void ExportButton::openSheet() {
    m_model.pause();
    if (!m_sheet) {
        m_sheet = new ExportOptionsSheet(m_aspectRatio, m_originalSize, window());
        connect(m_sheet, &ExportOptionsSheet::exportRequested, this, [this](const ExportOptions& options) {
            if (m_savePanel || m_preparing || m_rendering)
                return;
            m_savePanel = showExportSavePanel(m_sheet, defaultExportFileName(),
                                              [this, options](std::optional<QString> path) {
                                                  m_savePanel = nullptr;
                                                  if (path)
                                                      exportTo(*path, options);
                                              });
        });
        connect(m_sheet, &QDialog::finished, this, [this] {
            // The sheet's end is the export's: its save dialog goes with it and writes nothing.
            if (QPointer<QDialog> panel = std::exchange(m_savePanel, nullptr))
                panel->reject();
            m_writtenFile.reset();
            updateSheet();
            // Disabled while it rendered, the button lost the editor's focus to the next control:
            // the keyboard comes back to where it left for the sheet, as Tab or a click brought it.
            if (isEnabled())
                setFocus(Qt::ActiveWindowFocusReason);
        });
    }
    updateSheet();
    if (!m_sheet->isVisible())
        m_sheet->open();
    m_sheet->raise();
}

void ExportButton::exportTo(const QString& path, const ExportOptions& options) {
    // One export at a time: a second one would race the first for the progress and the sheet.
    if (m_preparing || m_rendering) {
        QV_LOG_WARNING("Export to {} not started: another export is running", path);
        return;
    }
    // The sheet shows the export from here on.
    openSheet();
    m_preparing = true;
    m_writtenFile.reset();
    updateSheet();
    emit renderRequested(path, outputSize(options.resolution, m_aspectRatio, m_originalSize), int(options.frameRate),
                         rawValue(options.quality));
}

void ExportButton::exportStarted() {
    m_exportStartMs = QDateTime::currentMSecsSinceEpoch();
    m_totalExportTime.reset();
    m_preparing = false;
    m_elapsedTimer->start();
    setRendering(true);
}

void ExportButton::exportSucceeded(const QString& path) {
    m_writtenFile = path;
    // Only a written file is a finished export; a failed one is told by its alert.
    if (const std::optional<double> total = m_totalExportTime)
        QTimer::singleShot(500, this, [total = *total] {
            NotificationCenter::defaultCenter().post(
                QStringLiteral("ShowExportCompleteNotification"), {},
                {{QStringLiteral("message"), QStringLiteral("导出完成，总耗时: ") + formatTime(total)}});
        });
    updateSheet();
}

void ExportButton::setRendering(bool rendering) {
    const bool ended = m_rendering && !rendering;
    m_rendering = rendering;
    // An export that failed before it started rendering is no longer being prepared either.
    if (!rendering)
        m_preparing = false;
    setEnabled(!rendering);
    if (ended && m_exportStartMs) {
        m_totalExportTime = double(QDateTime::currentMSecsSinceEpoch() - *m_exportStartMs) / 1000;
        m_exportStartMs.reset();
        m_elapsedTimer->stop();
    }
    updateSheet();
}

void ExportButton::setProgress(double progress) {
    m_progress = progress;
    updateSheet();
}

void ExportButton::updateSheet() {
    if (!m_sheet)
        return;
    m_sheet->setRendering(m_rendering);
    m_sheet->setPreparing(m_preparing);
    m_sheet->setProgress(m_progress);
    m_sheet->setFinishedFile(m_writtenFile);
    m_sheet->setElapsed(m_exportStartMs ? std::optional<double>(double(QDateTime::currentMSecsSinceEpoch() -
                                                                       *m_exportStartMs) / 1000)
                                        : std::nullopt);
}

void ExportButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QPushButton::changeEvent(event);
}

void ExportButton::retranslate() {
    setText(localizedText("export_video"));
    setFixedSize(std::max(framedWidth, sizeHint().width()), framedHeight);
}

} // namespace qv

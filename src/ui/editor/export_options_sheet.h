#pragma once

#include "export/export_options.h"

#include <QDateTime>
#include <QDialog>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace qv {

// The export's options sheet: resolution, frame rate and quality (remembered across launches
// in the settings), the preparing line, while an export renders its progress, percentage and
// elapsed time, and once it has written its file where that file is. It only shows the state
// the export button gives it; "export_video" hands the chosen options back (exportRequested)
// and leaves the sheet open. While rendering, none of its controls reacts.
class ExportOptionsSheet : public QDialog {
    Q_OBJECT
public:
    ExportOptionsSheet(double aspectRatio, QSizeF originalSize, QWidget* parent = nullptr);

    void setRendering(bool rendering);
    void setProgress(double progress);
    void setPreparing(bool preparing);
    void setElapsed(std::optional<double> seconds);
    // The file the last export wrote, shown under the options until the next export.
    void setFinishedFile(const std::optional<QString>& path);

    // The description line under the resolution buttons, the progress line, the elapsed time.
    QString descriptionText() const;
    QString progressText() const;
    // "export_finished" and the written file's path while they are shown, else empty.
    QString finishedText() const;
    QAbstractButton* optionButton(const QString& label) const;
    QPushButton* exportButton() const { return m_export; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Escape and the window's close end the sheet like "cancel", except while rendering.
    void reject() override;

signals:
    void exportRequested(const qv::ExportOptions& options);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* optionRow(QLabel& heading, QButtonGroup* group, const QList<QPair<QString, int>>& options);
    void refresh();
    void retranslate();

    double m_aspectRatio;
    QSizeF m_originalSize;
    bool m_rendering = false;
    bool m_preparing = false;
    double m_progress = 0;
    std::optional<double> m_elapsed;
    std::optional<QString> m_finishedFile;

    QLabel* m_resolutionHeading;
    QLabel* m_frameRateHeading;
    QLabel* m_qualityHeading;
    QButtonGroup* m_resolutions;
    QButtonGroup* m_frameRates;
    QButtonGroup* m_qualities;
    QLabel* m_description;
    QLabel* m_preparingLine;
    QWidget* m_progressGroup;
    QProgressBar* m_progressBar;
    QLabel* m_progressLine;
    QLabel* m_elapsedLine;
    QWidget* m_finishedGroup;
    QLabel* m_finishedTitle;
    QLabel* m_finishedHint;
    QLineEdit* m_finishedPath;
    QPushButton* m_cancel;
    QPushButton* m_export;
};

} // namespace qv

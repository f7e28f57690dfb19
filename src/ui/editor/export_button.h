#pragma once

#include "export/export_options.h"
#include "ui/editor/export_options_sheet.h"

#include <QPointer>
#include <QPushButton>
#include <QSizeF>

#include <optional>

class QDialog;
class QTimer;

namespace qv {

class TimelineViewModel;

// The export button of the title bar. A click pauses playback and opens the options sheet;
// the sheet's "export_video" asks for the file in a save dialog modal to the sheet (closing the
// sheet closes it, and nothing is exported), then hands file and options on (renderRequested),
// and shows "preparing" until the owner reports the start (exportStarted). One export at a time:
// while one is prepared or rendered, another is not handed on.
// While rendering the sheet shows the progress the owner sets and the elapsed time, until the
// owner ends the export (setRendering(false)). A written file (exportSucceeded) is named on the
// sheet until the sheet is closed or the next export begins, and the total time is posted as
// "ShowExportCompleteNotification" half a second later.
class ExportButton : public QPushButton {
    Q_OBJECT
public:
    // The title bar's frame for it; a language whose label needs more gets the width it needs.
    static constexpr int framedWidth = 100;
    static constexpr int framedHeight = 18;

    ExportButton(TimelineViewModel& model, QWidget* parent = nullptr);
    ~ExportButton() override;

    // The recording's proportions, for the output sizes.
    void setSource(double aspectRatio, QSizeF originalSize);

    bool isRendering() const { return m_rendering; }
    void setRendering(bool rendering);
    void setProgress(double progress);
    bool isPreparing() const { return m_preparing; }
    ExportOptionsSheet* sheet() const { return m_sheet; }
    std::optional<double> totalExportTime() const { return m_totalExportTime; }

    void openSheet();
    // The sheet's confirmation with a file already chosen (the save panel's answer).
    void exportTo(const QString& path, const ExportOptions& options);
    // The owner's call once rendering has begun.
    void exportStarted();
    // The owner's call once the export has written `path`.
    void exportSucceeded(const QString& path);

signals:
    void renderRequested(const QString& path, QSizeF size, int frameRate, double quality);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateSheet();

    TimelineViewModel& m_model;
    double m_aspectRatio = 16.0 / 9.0;
    QSizeF m_originalSize{1920, 1080};
    bool m_rendering = false;
    bool m_preparing = false;
    QPointer<QDialog> m_savePanel;  // the save dialog, while it is open
    double m_progress = 0;
    std::optional<qint64> m_exportStartMs;
    std::optional<double> m_totalExportTime;
    std::optional<QString> m_writtenFile;
    QTimer* m_elapsedTimer;
    QPointer<ExportOptionsSheet> m_sheet;
};

} // namespace qv

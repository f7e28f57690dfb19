#include "ui/editor/export_save_panel.h"

#include "project/localized_text.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

void showExportSavePanel(QWidget* parent, const QString& defaultName,
                         std::function<void(std::optional<QString> path)> completion) {
    auto* dialog = new QFileDialog(parent, localizedText("export_video"));
    dialog->setObjectName(QStringLiteral("exportSavePanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("MPEG-4 (*.mp4)"));
    dialog->setDefaultSuffix(QStringLiteral("mp4"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    dialog->selectFile(defaultName);
    dialog->setLabelText(QFileDialog::Accept, localizedText("save"));
    dialog->setToolTip(localizedText("select_video_save_location"));
    // A modeless dialog reports once, through whichever way it ends.
    auto done = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion, done](int result) {
        if (*done)
            return;
        *done = true;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            completion(files.first());
        else
            completion(std::nullopt);
    });
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

QString defaultExportFileName(const QDateTime& now) {
    return QStringLiteral("recording_") + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".mp4");
}

} // namespace qv

#include "ui/editor/export_save_panel.h"

#include "project/localized_text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>

namespace qv {
namespace {

// The dialog's own widgets, so the message can stand above its rows: every row moves down one.
void showMessage(QFileDialog& dialog, const QString& text) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Placed> placed;
    while (grid->count() > 0) {
        Placed entry{};
        grid->getItemPosition(0, &entry.row, &entry.column, &entry.rowSpan, &entry.columnSpan);
        entry.item = grid->takeAt(0);
        placed.append(entry);
    }
    for (const Placed& entry : placed)
        grid->addItem(entry.item, entry.row + 1, entry.column, entry.rowSpan, entry.columnSpan);
    auto* message = new QLabel(text, &dialog);
    message->setObjectName(QStringLiteral("exportSaveMessage"));
    message->setWordWrap(true);
    grid->addWidget(message, 0, 0, 1, std::max(1, grid->columnCount()));
}

// The videos folder is named even when it does not exist (a fresh account, a minimal desktop),
// and the dialog would then start in the folder the application was started from.
QString defaultExportFolder() {
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (!videos.isEmpty() && QFileInfo(videos).isDir())
        return videos;
    return QDir::homePath();
}

constexpr QLatin1StringView videoSuffix(".mp4");

// The dialog adds its default suffix only to a name without one, so "Demo.qvrx" would be written
// as an MP4 under that name. The name is put right before the dialog asks about replacing a file,
// so that question is about the file really written.
class VideoSaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            const QString typed = name->text().trimmed();
            if (!typed.isEmpty() && !typed.endsWith(videoSuffix, Qt::CaseInsensitive) &&
                !QFileInfo(directory().absoluteFilePath(typed)).isDir()) {
                // A file the typed name picked in the list would be taken over the name.
                if (auto* list = findChild<QListView*>(QStringLiteral("listView")))
                    list->selectionModel()->clearSelection();
                name->setText(typed + videoSuffix);
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

QDialog* showExportSavePanel(QWidget* parent, const QString& defaultName,
                             std::function<void(std::optional<QString> path)> completion) {
    auto* dialog = new VideoSaveDialog(parent, localizedText("export_video"));
    dialog->setObjectName(QStringLiteral("exportSavePanel"));
    // Qt's own dialog everywhere: the platform's dialogs have no place for the message.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("MPEG-4 (*.mp4)"));
    dialog->setDefaultSuffix(QStringLiteral("mp4"));
    dialog->setDirectory(defaultExportFolder());
    dialog->selectFile(defaultName);
    dialog->setLabelText(QFileDialog::Accept, localizedText("save"));
    showMessage(*dialog, localizedText("select_video_save_location"));
    // It reports once, through whichever way it ends.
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
    // Modal to the sheet: the options it would export with cannot change under it.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return dialog;
}

QString defaultExportFileName(const QDateTime& now) {
    return QStringLiteral("recording_") + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + videoSuffix;
}

} // namespace qv

#include "ui/library/library_file_intake.h"

#include "library/watermark_processor.h"
#include "ui/library/library_texts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace qv {

bool LibraryFileIntake::acceptsDrag(const QMimeData& data) {
    if (data.hasImage())
        return true;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            return true;
    return false;
}

std::shared_ptr<LibraryFileIntake> LibraryFileIntake::fromDrop(const QMimeData& data, const QString& temporaryPrefix) {
    auto intake = std::make_shared<LibraryFileIntake>();
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            intake->m_files.append(url.toLocalFile());
    if (intake->m_files.isEmpty() && data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        if (!image.isNull()) {
            // A temporary folder that does not exist reads as none: never the working folder.
            const QString folder = QDir::tempPath();
            auto file = std::make_shared<QTemporaryFile>(QDir(folder).filePath(temporaryPrefix + "XXXXXX.png"));
            if (!folder.isEmpty() && file->open() && image.save(file.get(), "PNG") && file->flush()) {
                file->close();
                intake->m_files.append(file->fileName());
                intake->m_temporaries.append(std::move(file));
            } else {
                // Named by the file it was to become, with the folder that did not take it.
                const QString name = file->fileName().isEmpty() ? temporaryPrefix + QStringLiteral(".png")
                                                                : QFileInfo(file->fileName()).fileName();
                const QString why = folder.isEmpty()
                                        ? QStringLiteral("no temporary folder (%1)").arg(qEnvironmentVariable("TMPDIR"))
                                        : folder + QStringLiteral(": ") + file->errorString();
                intake->m_failedItems.append({name, Error{QStringLiteral("LibraryFileIntake"), 1, why}});
            }
        }
    }
    return intake;
}

std::shared_ptr<LibraryFileIntake> LibraryFileIntake::fromFiles(QStringList files) {
    auto intake = std::make_shared<LibraryFileIntake>();
    intake->m_files = std::move(files);
    return intake;
}

QString libraryImageNameFilter() {
    QStringList patterns;
    for (const QString& extension : WatermarkProcessor::allowedExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    for (const QString& extension : WatermarkProcessor::allowedExtensions())
        patterns.append(QStringLiteral("*.") + extension.toUpper());
    return localizedText("image_files") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

void openLibraryImageDialog(QWidget* parent, const QString& title, std::function<void(QStringList)> chosen) {
    const QString name = QStringLiteral("libraryImageDialog");
    // A quick second click arrives as a double click; both ask for the dialog.
    for (QFileDialog* open : parent->findChildren<QFileDialog*>(name, Qt::FindDirectChildrenOnly))
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return;
        }
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(libraryImageNameFilter());
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen = std::move(chosen)](const QStringList& files) {
        if (!files.isEmpty())
            chosen(files);
    });
    // The editor stays usable while the user looks for images.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

void runOneAfterAnother(QStringList files, std::function<void(const QString&, std::function<void()>)> step,
                        std::function<void()> finished) {
    if (files.isEmpty()) {
        finished();
        return;
    }
    const QString first = files.takeFirst();
    step(first, [files = std::move(files), step, finished = std::move(finished)]() mutable {
        runOneAfterAnother(std::move(files), std::move(step), std::move(finished));
    });
}

void LibraryUploadQueue::add(std::shared_ptr<LibraryFileIntake> intake) {
    m_waiting.append(std::move(intake));
    if (!m_running)
        runNext();
}

void LibraryUploadQueue::runNext() {
    if (m_waiting.isEmpty())
        return;
    m_running = true;
    m_run(m_waiting.takeFirst(), [this] {
        m_running = false;
        runNext();
    });
}

} // namespace qv

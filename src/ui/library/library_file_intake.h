#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <functional>
#include <memory>

class QMimeData;
class QWidget;

namespace qv {

// Image files handed to a library by the open dialog or a drop. Image data dropped without a
// file is written to a temporary PNG ("<prefix>XXXXXX.png", created exclusively with mode 0600)
// that lives as long as this object, so it is removed after the import.
class LibraryFileIntake {
public:
    // Local files of the drop (in its order), then temporary files for image data. Image data
    // that cannot be written adds the temporary file's name and why to `failedItems`, which a
    // batch reports with the files the library refuses.
    static std::shared_ptr<LibraryFileIntake> fromDrop(const QMimeData& data, const QString& temporaryPrefix);
    static std::shared_ptr<LibraryFileIntake> fromFiles(QStringList files);

    // Whether a drag carries something a drop would take.
    static bool acceptsDrag(const QMimeData& data);

    const QStringList& files() const { return m_files; }
    const QStringList& failedItems() const { return m_failedItems; }

private:
    QStringList m_files;
    QStringList m_failedItems;
    QList<std::shared_ptr<QTemporaryFile>> m_temporaries;
};

// The open dialog's filter: every extension the libraries import, in both cases.
QString libraryImageNameFilter();

// Opens a dialog for several image files of the library formats that blocks no window;
// `chosen` gets them when the user confirms, and is not called on cancel.
void openLibraryImageDialog(QWidget* parent, const QString& title, std::function<void(QStringList)> chosen);

// Runs `step` for each file in order; a step calls `next` when its import has finished.
// `finished` runs after the last one.
void runOneAfterAnother(QStringList files, std::function<void(const QString& file, std::function<void()> next)> step,
                        std::function<void()> finished);

} // namespace qv

#pragma once

#include "base/error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <functional>
#include <memory>

class QMimeData;
class QWidget;

namespace qv {

// A dropped item that gave no file for the library: the name of the file it was to become, and why.
struct RefusedItem {
    QString name;
    Error error;
};

// Image files handed to a library by the open dialog or a drop. Image data dropped without a
// file is written to a temporary PNG ("<prefix>XXXXXX.png", created exclusively with mode 0600)
// that lives as long as this object, so it is removed after the import.
class LibraryFileIntake {
public:
    // Local files of the drop (in its order), then temporary files for image data. Image data
    // that cannot be written adds the temporary file's name and why to `failedItems`, which a
    // batch counts as a refused file.
    static std::shared_ptr<LibraryFileIntake> fromDrop(const QMimeData& data, const QString& temporaryPrefix);
    static std::shared_ptr<LibraryFileIntake> fromFiles(QStringList files);

    // Whether a drag carries something a drop would take.
    static bool acceptsDrag(const QMimeData& data);

    const QStringList& files() const { return m_files; }
    const QList<RefusedItem>& failedItems() const { return m_failedItems; }

private:
    QStringList m_files;
    QList<RefusedItem> m_failedItems;
    QList<std::shared_ptr<QTemporaryFile>> m_temporaries;
};

// The open dialog's filter: every extension the libraries import, in both cases.
QString libraryImageNameFilter();

// Opens a dialog for several image files of the library formats that blocks no window;
// `chosen` gets them when the user confirms, and is not called on cancel. While the parent's
// dialog is still open, asking again brings that one forward instead of opening a second.
void openLibraryImageDialog(QWidget* parent, const QString& title, std::function<void(QStringList)> chosen);

// Runs `step` for each file in order; a step calls `next` when its import has finished.
// `finished` runs after the last one.
void runOneAfterAnother(QStringList files, std::function<void(const QString& file, std::function<void()> next)> step,
                        std::function<void()> finished);

// Batches of library imports, one at a time: a batch handed in while another runs waits for it
// and starts when it ends, so files chosen or dropped meanwhile are never lost. Main thread only.
class LibraryUploadQueue {
public:
    // Imports one batch and calls `done` once it has finished, unless its owner is gone by then.
    using Run = std::function<void(std::shared_ptr<LibraryFileIntake> intake, std::function<void()> done)>;

    explicit LibraryUploadQueue(Run run) : m_run(std::move(run)) {}

    void add(std::shared_ptr<LibraryFileIntake> intake);
    bool isRunning() const { return m_running; }
    qsizetype waitingCount() const { return m_waiting.size(); }

private:
    void runNext();

    Run m_run;
    bool m_running = false;
    QList<std::shared_ptr<LibraryFileIntake>> m_waiting;
};

} // namespace qv

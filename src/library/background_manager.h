#pragma once

#include "base/expected.h"
#include "library/custom_background.h"
#include "library/library_storage.h"
#include "project/image_library_source.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace qv {

// The user's own background images: "metadata.json" (a bare array of records), "originals"
// and "thumbnails" in the library folder. Identity is the SHA-256 of an image's bytes, so an
// image is stored once however often it is added. The list is changed and saved on the main
// thread only; validation, hashing, copying and thumbnails of an import run on the thread pool.
// Errors of its own have the domain "BackgroundManager" (codes 1, 3, 4).
class BackgroundManager : public QObject, public ImageLibrarySource {
    Q_OBJECT
public:
    static inline const QString errorDomain = QStringLiteral("BackgroundManager");

    // Loads the list of the library in `libraryDirectory`; an unreadable list is set aside.
    explicit BackgroundManager(QString libraryDirectory, QObject* parent = nullptr);

    // The application's library in the user's data folder, made on first use (main thread).
    static BackgroundManager& shared();

    const QString& libraryDirectory() const { return m_libraryDirectory; }
    // In insertion order.
    const QList<CustomBackground>& backgrounds() const { return m_backgrounds; }
    // By ascending sortOrder; equal values keep insertion order.
    QList<CustomBackground> sortedBackgrounds() const;
    qint64 nextSortOrder() const { return m_nextSortOrder; }

    using AddCompletion = std::function<void(const Expected<CustomBackground>&)>;
    // Imports the image at `path` under `filename` (else a unique name) and calls `done` on the
    // main thread with the new entry, or the existing one with the same id. Main thread.
    void addBackground(const QString& path, const std::optional<QString>& filename, AddCompletion done);

    // Removes the entry and its two files; "Background not found" (code 1) for an unknown id.
    // backgroundDeleted() tells every scene that shows it.
    Status deleteBackground(const QString& id);

    // The entry, restored from the project's "backgrounds/used_backgrounds" copy when the
    // library lacks it; nothing when neither has it. Any thread (the list is touched on the
    // manager's own thread, which must not be waiting for the caller).
    std::optional<CustomBackground> loadBackground(const QString& id, const std::optional<QString>& projectDirectory);

    // Brings a project's copy back after checking that its SHA-256 is `id`.
    Expected<CustomBackground> restoreBackground(const QString& backupPath, const QString& id,
                                                 const QString& filename);

    Status saveMetadata() const;

    QList<LibraryImageEntry> libraryImageEntries() const override;

signals:
    void backgroundsChanged();
    void backgroundDeleted(const QString& id);

private:
    void loadMetadata();
    const CustomBackground* find(const QString& id) const;
    // Adds the stored image as a new entry at the end of the order and saves.
    Expected<CustomBackground> append(const LibraryStorage::StoredImage& stored);
    // The checked copy of a project's image in the library's folders; touches no list.
    Expected<LibraryStorage::StoredImage> restoreFiles(const QString& backupPath, const QString& id,
                                                       const QString& filename) const;
    // The listed entry of restored files: the one already there, else a new one.
    Expected<CustomBackground> adopt(const LibraryStorage::StoredImage& stored);

    QString m_libraryDirectory;
    QList<CustomBackground> m_backgrounds;
    qint64 m_nextSortOrder = 0;
};

} // namespace qv

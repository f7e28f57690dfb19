#pragma once

#include "base/expected.h"
#include "library/custom_watermark.h"
#include "library/library_storage.h"
#include "project/image_library_source.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace qv {

namespace WatermarkManagerError {
inline const QString domain = QStringLiteral("WatermarkManagerError");
enum Code { WatermarkNotFound = 1, InvalidReorderOperation, CorruptedData };
} // namespace WatermarkManagerError

// The user's watermark images with their placements: "metadata.json" (an object with
// "watermarks", "nextSortOrder" and "lastUpdated"), "originals" and "thumbnails". The order
// shown is by sortOrder, kept 0…n-1. Every change saves the list (atomically) before it
// returns and emits watermarksChanged(). The list is read and changed on the main thread only
// (loadWatermark() hops there); an import's validation, hashing, copying and thumbnail run on
// the thread pool.
class WatermarkManager : public QObject, public ImageLibrarySource {
    Q_OBJECT
public:
    explicit WatermarkManager(QString libraryDirectory, QObject* parent = nullptr);
    static WatermarkManager& shared();

    const QString& libraryDirectory() const { return m_libraryDirectory; }
    const QList<CustomWatermark>& watermarks() const { return m_watermarks; }
    QList<CustomWatermark> sortedWatermarks() const;
    qint64 nextSortOrder() const { return m_nextSortOrder; }
    std::optional<CustomWatermark> watermark(const QString& id) const;

    using UploadCompletion = std::function<void(const Expected<CustomWatermark>&)>;
    // Imports the image and calls `done` on the main thread with the new entry (bottom right,
    // scale 1, opacity 1, last in the order), or the existing entry of the same image.
    void uploadWatermark(const QString& path, UploadCompletion done);

    // Removes the entry and its files; watermarkDeleted() tells every scene that shows it.
    Status deleteWatermark(const QString& id);
    // `position` is always stored; a given point, scale or opacity replaces the entry's.
    Status updateWatermark(const QString& id, WatermarkPosition position, const std::optional<QPointF>& customPosition,
                           std::optional<double> scale, std::optional<double> opacity);
    // `ids` is the whole library in its new display order.
    Status reorderWatermarks(const QStringList& ids);

    // The entry, restored from the project's "watermarks/used_watermarks" copy when the library
    // lacks it; a failed restore is logged as a warning. Any thread (the list is touched on the
    // manager's own thread, which must not be waiting for the caller).
    std::optional<CustomWatermark> loadWatermark(const QString& id, const std::optional<QString>& projectDirectory);
    Expected<CustomWatermark> restoreWatermark(const QString& backupPath, const QString& id, const QString& filename);

    QList<LibraryImageEntry> libraryImageEntries() const override;

signals:
    void watermarksChanged();
    void watermarkDeleted(const QString& id);

private:
    void loadMetadata();
    Status saveMetadata() const;
    CustomWatermark* find(const QString& id);
    Expected<CustomWatermark> append(const LibraryStorage::StoredImage& stored);
    // The checked copy of a project's image in the library's folders; touches no list.
    Expected<LibraryStorage::StoredImage> restoreFiles(const QString& backupPath, const QString& id,
                                                       const QString& filename) const;
    // The listed entry of restored files: the one already there, else a new one.
    Expected<CustomWatermark> adopt(const LibraryStorage::StoredImage& stored);
    Status changed();

    QString m_libraryDirectory;
    QList<CustomWatermark> m_watermarks;
    qint64 m_nextSortOrder = 0;
};

} // namespace qv

#include "library/watermark_manager.h"

#include "base/atomic_file.h"
#include "base/json_reader.h"
#include "base/logging.h"
#include "base/main_thread.h"
#include "library/library_json.h"
#include "project/file_path_manager.h"
#include "project/project_assets.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace qv {
namespace {

Error notFound(const QString& id) {
    return Error{WatermarkManagerError::domain, WatermarkManagerError::WatermarkNotFound,
                 QStringLiteral("Watermark with id ") + id + QStringLiteral(" not found")};
}

} // namespace

WatermarkManager::WatermarkManager(QString libraryDirectory, QObject* parent)
    : QObject(parent), m_libraryDirectory(std::move(libraryDirectory)) {
    loadMetadata();
}

WatermarkManager& WatermarkManager::shared() {
    static WatermarkManager* instance = new WatermarkManager(FilePathManager::customWatermarksDirectory());
    return *instance;
}

void WatermarkManager::loadMetadata() {
    m_watermarks.clear();
    m_nextSortOrder = 0;
    try {
        const std::optional<QByteArray> bytes = LibraryStorage::readListFile(m_libraryDirectory);
        if (!bytes)
            return;
        const JsonObjectReader json = parseJsonObject(*bytes);
        QList<CustomWatermark> watermarks = json.required(QStringLiteral("watermarks")).toList<CustomWatermark>(
            [](const JsonValueReader& element) { return CustomWatermark::fromJson(element.toObject()); });
        const qint64 next = json.requiredInt64(QStringLiteral("nextSortOrder"));
        json.requiredDouble(QStringLiteral("lastUpdated"));
        m_watermarks = std::move(watermarks);
        m_nextSortOrder = next;
    } catch (const JsonDecodeError& error) {
        const QString reason = error.path() + QStringLiteral(": ") + error.reason();
        std::printf("Failed to load watermark metadata: %s\n", qPrintable(reason));
        std::fflush(stdout);
        LibraryStorage::setAsideDamagedFile(LibraryStorage::listFilePath(m_libraryDirectory), reason);
    }
}

Status WatermarkManager::saveMetadata() const {
    if (const Status made = LibraryStorage::ensureFolders(m_libraryDirectory); !made)
        return made;
    QJsonArray array;
    for (const CustomWatermark& watermark : m_watermarks)
        array.append(watermark.toJson());
    const QJsonObject json{
        {QStringLiteral("watermarks"), array},
        {QStringLiteral("nextSortOrder"), m_nextSortOrder},
        {QStringLiteral("lastUpdated"), LibraryJson::referenceSeconds(QDateTime::currentDateTimeUtc())},
    };
    return writeFileAtomically(LibraryStorage::listFilePath(m_libraryDirectory),
                               QJsonDocument(json).toJson(QJsonDocument::Compact));
}

Status WatermarkManager::changed() {
    emit watermarksChanged();
    return saveMetadata();
}

QList<CustomWatermark> WatermarkManager::sortedWatermarks() const {
    QList<CustomWatermark> sorted = m_watermarks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CustomWatermark& a, const CustomWatermark& b) { return a.sortOrder < b.sortOrder; });
    return sorted;
}

CustomWatermark* WatermarkManager::find(const QString& id) {
    const auto found = std::find_if(m_watermarks.begin(), m_watermarks.end(),
                                    [&](const CustomWatermark& watermark) { return watermark.id == id; });
    return found == m_watermarks.end() ? nullptr : &*found;
}

std::optional<CustomWatermark> WatermarkManager::watermark(const QString& id) const {
    if (const CustomWatermark* entry = const_cast<WatermarkManager*>(this)->find(id))
        return *entry;
    return std::nullopt;
}

Expected<CustomWatermark> WatermarkManager::append(const LibraryStorage::StoredImage& stored) {
    CustomWatermark watermark;
    watermark.id = stored.id;
    watermark.filename = stored.filename;
    watermark.originalPath = stored.originalPath;
    watermark.thumbnailPath = stored.thumbnailPath;
    watermark.uploadDate = QDateTime::currentDateTimeUtc();
    watermark.fileSize = stored.fileSize;
    watermark.dimensions = stored.dimensions;
    watermark.sortOrder = m_nextSortOrder++;
    m_watermarks.append(watermark);
    if (const Status saved = changed(); !saved)
        return saved.error();
    return watermark;
}

void WatermarkManager::uploadWatermark(const QString& path, UploadCompletion done) {
    QSet<QString> knownIds;
    for (const CustomWatermark& watermark : m_watermarks)
        knownIds.insert(watermark.id);
    LibraryStorage::importInBackground(
        this, m_libraryDirectory, path, std::nullopt, knownIds,
        [this, done = std::move(done)](const Expected<LibraryStorage::ImportedImage>& result) {
            if (!result)
                return done(result.error());
            const LibraryStorage::ImportedImage& imported = *result;
            // Another import of the same image may have finished meanwhile.
            if (const CustomWatermark* existing = find(imported.id)) {
                if (imported.stored && imported.stored->originalPath != existing->originalPath)
                    LibraryStorage::removeFiles({imported.stored->originalPath});
                return done(*existing);
            }
            if (!imported.stored)
                return done(notFound(imported.id));
            done(append(*imported.stored));
        });
}

Status WatermarkManager::deleteWatermark(const QString& id) {
    const CustomWatermark* entry = find(id);
    if (!entry)
        return notFound(id);
    if (const Status removed = LibraryStorage::removeStoredFiles(entry->originalPath, entry->thumbnailPath); !removed)
        return removed;
    const qint64 removedOrder = entry->sortOrder;
    m_watermarks.removeIf([&](const CustomWatermark& watermark) { return watermark.id == id; });
    for (CustomWatermark& watermark : m_watermarks)
        if (watermark.sortOrder > removedOrder)
            --watermark.sortOrder;
    m_nextSortOrder = m_watermarks.size();
    const Status saved = changed();
    // The entry is gone whether or not the list could be saved.
    emit watermarkDeleted(id);
    return saved;
}

Status WatermarkManager::updateWatermark(const QString& id, WatermarkPosition position,
                                         const std::optional<QPointF>& customPosition, std::optional<double> scale,
                                         std::optional<double> opacity) {
    CustomWatermark* entry = find(id);
    if (!entry)
        return notFound(id);
    entry->position = position;
    if (customPosition)
        entry->customPosition = customPosition;
    if (scale)
        entry->scale = *scale;
    if (opacity)
        entry->opacity = *opacity;
    return changed();
}

Status WatermarkManager::reorderWatermarks(const QStringList& ids) {
    if (ids.size() != m_watermarks.size())
        return Error{WatermarkManagerError::domain, WatermarkManagerError::InvalidReorderOperation,
                     QStringLiteral("Reorder array count doesn't match watermarks count")};
    for (const QString& id : ids)
        if (!find(id))
            return notFound(id);
    for (qsizetype i = 0; i < ids.size(); ++i)
        find(ids[i])->sortOrder = i;
    m_nextSortOrder = m_watermarks.size();
    return changed();
}

// Any thread: the list is read and changed on the manager's thread only; the project's copy is
// checked and copied on the caller's, so a scene built on a worker never blocks the windows on
// disk, and two scenes restoring one image list it once.
std::optional<CustomWatermark> WatermarkManager::loadWatermark(const QString& id,
                                                               const std::optional<QString>& projectDirectory) {
    if (const std::optional<CustomWatermark> listed = callOnThreadOf(this, [&] { return watermark(id); }))
        return listed;
    if (!projectDirectory)
        return std::nullopt;
    const QString folder = QDir(*projectDirectory).filePath(ProjectAssetName::usedWatermarksFolder);
    if (!QFileInfo(folder).isDir()) {
        QV_LOG_WARNING("Failed to restore watermark from backup: the folder {} does not exist", folder);
        return std::nullopt;
    }
    const std::optional<UsedImageCopy> copy = findUsedImageCopy(folder, id);
    if (!copy)
        return std::nullopt;
    const Expected<LibraryStorage::StoredImage> stored = restoreFiles(copy->path, id, copy->filename);
    const Expected<CustomWatermark> restored =
        stored ? callOnThreadOf(this, [&] { return adopt(*stored); }) : Expected<CustomWatermark>(stored.error());
    if (!restored) {
        QV_LOG_WARNING("Failed to restore watermark from backup: {}", restored.error().message);
        return std::nullopt;
    }
    return *restored;
}

Expected<CustomWatermark> WatermarkManager::restoreWatermark(const QString& backupPath, const QString& id,
                                                             const QString& filename) {
    if (const CustomWatermark* entry = find(id))
        return *entry;
    const Expected<LibraryStorage::StoredImage> stored = restoreFiles(backupPath, id, filename);
    if (!stored)
        return stored.error();
    return adopt(*stored);
}

Expected<LibraryStorage::StoredImage> WatermarkManager::restoreFiles(const QString& backupPath, const QString& id,
                                                                     const QString& filename) const {
    if (!QFileInfo::exists(backupPath))
        return Error{WatermarkManagerError::domain, WatermarkManagerError::WatermarkNotFound,
                     QStringLiteral("Backup file not found: ") + backupPath};
    const Expected<QString> hash = LibraryStorage::fileSha256Hex(backupPath);
    if (!hash)
        return hash.error();
    if (*hash != id)
        return Error{WatermarkManagerError::domain, WatermarkManagerError::CorruptedData,
                     QStringLiteral("Backup file hash doesn't match expected ID")};
    return LibraryStorage::restoreImage(m_libraryDirectory, backupPath, id, filename);
}

Expected<CustomWatermark> WatermarkManager::adopt(const LibraryStorage::StoredImage& stored) {
    if (const CustomWatermark* entry = find(stored.id))
        return *entry;
    return append(stored);
}

QList<LibraryImageEntry> WatermarkManager::libraryImageEntries() const {
    QList<LibraryImageEntry> entries;
    for (const CustomWatermark& watermark : m_watermarks)
        entries.append({watermark.id, watermark.filename, watermark.originalPath, watermark.thumbnailPath});
    return entries;
}

} // namespace qv

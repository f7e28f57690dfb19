#include "library/background_manager.h"

#include "base/atomic_file.h"
#include "base/json_reader.h"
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

namespace qv {
namespace {

Error managerError(int code, const QString& message) {
    return Error{BackgroundManager::errorDomain, code, message};
}

} // namespace

BackgroundManager::BackgroundManager(QString libraryDirectory, QObject* parent)
    : QObject(parent), m_libraryDirectory(std::move(libraryDirectory)) {
    loadMetadata();
}

BackgroundManager& BackgroundManager::shared() {
    static BackgroundManager* instance = new BackgroundManager(FilePathManager::customBackgroundsDirectory());
    return *instance;
}

void BackgroundManager::loadMetadata() {
    m_backgrounds.clear();
    m_nextSortOrder = 0;
    try {
        const std::optional<QByteArray> bytes = LibraryStorage::readListFile(m_libraryDirectory);
        if (!bytes)
            return;
        const QJsonArray array = parseJsonArray(*bytes);
        QList<CustomBackground> backgrounds;
        for (qsizetype i = 0; i < array.size(); ++i)
            backgrounds.append(CustomBackground::fromJson(
                JsonValueReader(array.at(i), QStringLiteral("[%1]").arg(i)).toObject()));
        m_backgrounds = std::move(backgrounds);
    } catch (const JsonDecodeError& error) {
        LibraryStorage::setAsideDamagedFile(LibraryStorage::listFilePath(m_libraryDirectory), error.path() + QStringLiteral(": ") + error.reason());
        return;
    }
    qint64 largest = 0;
    for (const CustomBackground& background : m_backgrounds)
        largest = std::max(largest, background.sortOrder);
    m_nextSortOrder = largest + 1;
}

Status BackgroundManager::saveMetadata() const {
    if (const Status made = LibraryStorage::ensureFolders(m_libraryDirectory); !made)
        return made;
    QJsonArray array;
    for (const CustomBackground& background : m_backgrounds)
        array.append(background.toJson());
    return writeFileAtomically(LibraryStorage::listFilePath(m_libraryDirectory),
                               LibraryJson::compactWithEscapedSlashes(QJsonDocument(array)));
}

QList<CustomBackground> BackgroundManager::sortedBackgrounds() const {
    QList<CustomBackground> sorted = m_backgrounds;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CustomBackground& a, const CustomBackground& b) { return a.sortOrder < b.sortOrder; });
    return sorted;
}

const CustomBackground* BackgroundManager::find(const QString& id) const {
    const auto found = std::find_if(m_backgrounds.begin(), m_backgrounds.end(),
                                    [&](const CustomBackground& background) { return background.id == id; });
    return found == m_backgrounds.end() ? nullptr : &*found;
}

Expected<CustomBackground> BackgroundManager::append(const LibraryStorage::StoredImage& stored) {
    CustomBackground background{stored.id,
                                stored.filename,
                                stored.originalPath,
                                stored.thumbnailPath,
                                QDateTime::currentDateTimeUtc(),
                                stored.fileSize,
                                stored.dimensions,
                                m_nextSortOrder};
    ++m_nextSortOrder;
    m_backgrounds.append(background);
    emit backgroundsChanged();
    if (const Status saved = saveMetadata(); !saved)
        return saved.error();
    return background;
}

void BackgroundManager::addBackground(const QString& path, const std::optional<QString>& filename,
                                      AddCompletion done) {
    QSet<QString> knownIds;
    for (const CustomBackground& background : m_backgrounds)
        knownIds.insert(background.id);
    LibraryStorage::importInBackground(
        this, m_libraryDirectory, path, filename, knownIds,
        [this, done = std::move(done)](const Expected<LibraryStorage::ImportedImage>& result) {
            if (!result)
                return done(result.error());
            const LibraryStorage::ImportedImage& imported = *result;
            // Another import of the same image may have finished meanwhile.
            if (const CustomBackground* existing = find(imported.id)) {
                if (imported.stored && imported.stored->originalPath != existing->originalPath)
                    LibraryStorage::removeFiles({imported.stored->originalPath});
                return done(*existing);
            }
            if (!imported.stored)
                return done(managerError(1, QStringLiteral("Background not found")));
            done(append(*imported.stored));
        });
}

Status BackgroundManager::deleteBackground(const QString& id) {
    const CustomBackground* entry = find(id);
    if (!entry)
        return managerError(1, QStringLiteral("Background not found"));
    if (const Status removed = LibraryStorage::removeStoredFiles(entry->originalPath, entry->thumbnailPath); !removed)
        return removed;
    m_backgrounds.removeIf([&](const CustomBackground& background) { return background.id == id; });
    emit backgroundsChanged();
    const Status saved = saveMetadata();
    // The entry is gone whether or not the list could be saved.
    emit backgroundDeleted(id);
    return saved;
}

// Any thread: the list is read and changed on the manager's thread only; the project's copy is
// checked and copied on the caller's, so a scene built on a worker never blocks the windows on
// disk, and two scenes restoring one image list it once.
std::optional<CustomBackground> BackgroundManager::loadBackground(const QString& id,
                                                                  const std::optional<QString>& projectDirectory) {
    const auto listed = callOnThreadOf(this, [&]() -> std::optional<CustomBackground> {
        if (const CustomBackground* entry = find(id))
            return *entry;
        return std::nullopt;
    });
    if (listed)
        return listed;
    if (!projectDirectory)
        return std::nullopt;
    const std::optional<UsedImageCopy> copy = findUsedImageCopy(
        QDir(*projectDirectory).filePath(ProjectAssetName::usedBackgroundsFolder), id);
    if (!copy)
        return std::nullopt;
    const Expected<LibraryStorage::StoredImage> stored = restoreFiles(copy->path, id, copy->filename);
    if (!stored)
        return std::nullopt;
    const Expected<CustomBackground> restored = callOnThreadOf(this, [&] { return adopt(*stored); });
    if (!restored)
        return std::nullopt;
    return *restored;
}

Expected<CustomBackground> BackgroundManager::restoreBackground(const QString& backupPath, const QString& id,
                                                                const QString& filename) {
    if (const CustomBackground* entry = find(id))
        return *entry;
    const Expected<LibraryStorage::StoredImage> stored = restoreFiles(backupPath, id, filename);
    if (!stored)
        return stored.error();
    return adopt(*stored);
}

Expected<LibraryStorage::StoredImage> BackgroundManager::restoreFiles(const QString& backupPath, const QString& id,
                                                                      const QString& filename) const {
    if (!QFileInfo::exists(backupPath))
        return managerError(3, QStringLiteral("Backup file not found"));
    const Expected<QString> hash = LibraryStorage::fileSha256Hex(backupPath);
    if (!hash)
        return hash.error();
    if (*hash != id)
        return managerError(4, QStringLiteral("Backup file hash mismatch"));
    return LibraryStorage::restoreImage(m_libraryDirectory, backupPath, id, filename);
}

Expected<CustomBackground> BackgroundManager::adopt(const LibraryStorage::StoredImage& stored) {
    if (const CustomBackground* entry = find(stored.id))
        return *entry;
    return append(stored);
}

QList<LibraryImageEntry> BackgroundManager::libraryImageEntries() const {
    QList<LibraryImageEntry> entries;
    for (const CustomBackground& background : m_backgrounds)
        entries.append({background.id, background.filename, background.originalPath, background.thumbnailPath});
    return entries;
}

} // namespace qv

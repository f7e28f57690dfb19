#pragma once

#include "base/expected.h"

#include <QDateTime>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace qv {

// The folder steps both image libraries share: identity by SHA-256, stored names, and the
// copy, thumbnail and measurements of an image entering a library. The steps that touch only
// files run on any thread; the libraries change their lists on the main thread.
namespace LibraryStorage {

inline const QString metadataFileName = QStringLiteral("metadata.json");
inline const QString originalsFolder = QStringLiteral("originals");
inline const QString thumbnailsFolder = QStringLiteral("thumbnails");

QString listFilePath(const QString& libraryDirectory);
// The list file's bytes; nothing when there is none yet. A file that cannot be read is thrown
// as a JsonDecodeError, so the caller treats it like a damaged one.
std::optional<QByteArray> readListFile(const QString& libraryDirectory);

// Creates the library folder with its "originals" and "thumbnails".
Status ensureFolders(const QString& libraryDirectory);

// Removes an entry's stored copy and thumbnail; missing files are no error.
Status removeStoredFiles(const QString& originalPath, const QString& thumbnailPath);

// 64 lower-case hexadecimal digits of the SHA-256 of the file's bytes.
Expected<QString> fileSha256Hex(const QString& path);

// "<base name>-<whole seconds since 1970>.<extension as given>"; "logo" gives "logo-T.".
QString uniqueFileName(const QString& sourcePath, const QDateTime& now);

QString originalPath(const QString& libraryDirectory, const QString& id, const QString& filename);
QString thumbnailPath(const QString& libraryDirectory, const QString& id);

// An image copied into a library's folders, not yet in its list.
struct StoredImage {
    QString id;
    QString filename;
    QString originalPath;
    QString thumbnailPath;
    qint64 fileSize = 0;
    QSizeF dimensions;
};

// What an import found: the image is stored now, or its id was already in the library.
struct ImportedImage {
    std::optional<StoredImage> stored; // nothing: `id` is one of the known ids
    QString id;
};

// Validates `source`, hashes it and, unless its id is among `knownIds`, copies it into the
// library under "<id>-<name>" with its thumbnail and measures it. A failure after the copy
// removes what this import wrote.
Expected<ImportedImage> importImage(const QString& libraryDirectory, const QString& source,
                                    const std::optional<QString>& filename, const QSet<QString>& knownIds);

// Runs importImage() on the thread pool and hands its result to `finish` on the main thread,
// while `owner` still exists; otherwise the files it stored are removed again.
void importInBackground(QObject* owner, const QString& libraryDirectory, const QString& source,
                        const std::optional<QString>& filename, const QSet<QString>& knownIds,
                        std::function<void(const Expected<ImportedImage>&)> finish);

// Brings a verified copy back into the library as "<id>-<filename>": a stored copy that is
// already there with the right content is kept, one with other content is replaced; the
// thumbnail is always made again. Not validated again.
Expected<StoredImage> restoreImage(const QString& libraryDirectory, const QString& backup, const QString& id,
                                   const QString& filename);

// Renames an unreadable list file aside ("metadata.json.damaged", "-2", ...) with a log line,
// so the next save cannot overwrite the user's list. Returns the new path, empty on failure.
QString setAsideDamagedFile(const QString& path, const QString& reason);

// Removes the files of a failed import; missing files are no error.
void removeFiles(const QStringList& paths);

} // namespace LibraryStorage
} // namespace qv

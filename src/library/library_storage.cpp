#include "library/library_storage.h"

#include "base/atomic_file.h"
#include "base/json_reader.h"
#include "base/logging.h"
#include "base/serial_queue.h"
#include "library/watermark_processor.h"
#include "project/file_operations.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QThreadPool>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::LibraryStorage {
namespace {

Expected<StoredImage> measure(const QString& id, const QString& filename, const QString& original,
                              const QString& thumbnail) {
    const QFileInfo info(original);
    if (!info.exists())
        return Error{QStringLiteral("File"), ENOENT, original + QStringLiteral(": No such file or directory")};
    const std::optional<LibraryImage> image = WatermarkProcessor::readImage(original);
    if (!image)
        return WatermarkProcessorError::make(WatermarkProcessorError::InvalidImageData,
                                             QStringLiteral("Cannot load image to get dimensions"));
    return StoredImage{id, filename, original, thumbnail, info.size(), image->nominalSize};
}

} // namespace

QString listFilePath(const QString& libraryDirectory) {
    return QDir(libraryDirectory).filePath(metadataFileName);
}

std::optional<QByteArray> readListFile(const QString& libraryDirectory) {
    const QString path = listFilePath(libraryDirectory);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    Expected<QByteArray> bytes = readWholeFile(path);
    if (!bytes)
        throw JsonDecodeError(QString(), bytes.error().message);
    return std::move(*bytes);
}

Status ensureFolders(const QString& libraryDirectory) {
    for (const QString& folder : {originalsFolder, thumbnailsFolder})
        if (const Status made = makePath(QDir(libraryDirectory).filePath(folder)); !made)
            return made;
    return {};
}

Status removeStoredFiles(const QString& originalPath, const QString& thumbnailPath) {
    for (const QString& file : {originalPath, thumbnailPath}) {
        QFile stored(file);
        if (stored.exists() && !stored.remove())
            return Error{QStringLiteral("File"), int(stored.error()), file + QStringLiteral(": ") + stored.errorString()};
    }
    return {};
}

Expected<QString> fileSha256Hex(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("File"), int(file.error()), path + QStringLiteral(": ") + file.errorString()};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return Error{QStringLiteral("File"), int(file.error()), path + QStringLiteral(": ") + file.errorString()};
    return QString::fromLatin1(hash.result().toHex());
}

QString uniqueFileName(const QString& sourcePath, const QDateTime& now) {
    const QString name = QFileInfo(sourcePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    return base + QLatin1Char('-') + QString::number(now.toSecsSinceEpoch()) + QLatin1Char('.') + extension;
}

QString originalPath(const QString& libraryDirectory, const QString& id, const QString& filename) {
    return QDir(libraryDirectory).filePath(originalsFolder + QLatin1Char('/') + id + QLatin1Char('-') + filename);
}

QString thumbnailPath(const QString& libraryDirectory, const QString& id) {
    return QDir(libraryDirectory).filePath(thumbnailsFolder + QLatin1Char('/') + id + QStringLiteral("-thumb.png"));
}

Expected<ImportedImage> importImage(const QString& libraryDirectory, const QString& source,
                                    const std::optional<QString>& filename, const QSet<QString>& knownIds) {
    if (const Status made = ensureFolders(libraryDirectory); !made)
        return made.error();
    if (const Status valid = WatermarkProcessor::validateImage(source); !valid)
        return valid.error();
    const QString name = filename.value_or(uniqueFileName(source, QDateTime::currentDateTimeUtc()));
    const Expected<QString> id = fileSha256Hex(source);
    if (!id)
        return id.error();
    if (knownIds.contains(*id))
        return ImportedImage{std::nullopt, *id};
    const QString original = originalPath(libraryDirectory, *id, name);
    const QString thumbnail = thumbnailPath(libraryDirectory, *id);
    if (const Status copied = copyFileAtomically(source, original); !copied)
        return copied.error();
    if (const Expected<QSizeF> made = WatermarkProcessor::makeThumbnail(original, thumbnail); !made) {
        removeFiles({original});
        return made.error();
    }
    Expected<StoredImage> stored = measure(*id, name, original, thumbnail);
    if (!stored) {
        removeFiles({original, thumbnail});
        return stored.error();
    }
    return ImportedImage{std::move(*stored), *id};
}

void importInBackground(QObject* owner, const QString& libraryDirectory, const QString& source,
                        const std::optional<QString>& filename, const QSet<QString>& knownIds,
                        std::function<void(const Expected<ImportedImage>&)> finish) {
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start([=, finish = std::move(finish)] {
        Expected<ImportedImage> imported = importImage(libraryDirectory, source, filename, knownIds);
        QMetaObject::invokeMethod(
            qApp,
            [guard, imported = std::move(imported), finish] {
                if (guard)
                    finish(imported);
                else if (imported && imported->stored)
                    removeFiles({imported->stored->originalPath, imported->stored->thumbnailPath});
            },
            Qt::QueuedConnection);
    });
}

namespace {

Expected<StoredImage> restoreImageNow(const QString& libraryDirectory, const QString& backup, const QString& id,
                                      const QString& filename) {
    if (const Status made = ensureFolders(libraryDirectory); !made)
        return made.error();
    const QString original = originalPath(libraryDirectory, id, filename);
    if (pathExists(original)) {
        const Expected<QString> existing = fileSha256Hex(original);
        if (!existing || *existing != id) {
            // Not the image it is named after: the verified copy takes its place.
            const Expected<QByteArray> bytes = readWholeFile(backup);
            if (!bytes)
                return bytes.error();
            if (const Status written = writeFileAtomically(original, *bytes); !written)
                return written.error();
        }
    } else if (const Status copied = copyFileAtomically(backup, original); !copied) {
        return copied.error();
    }
    const QString thumbnail = thumbnailPath(libraryDirectory, id);
    if (const Expected<QSizeF> made = WatermarkProcessor::makeThumbnail(original, thumbnail); !made)
        return made.error();
    return measure(id, filename, original, thumbnail);
}

} // namespace

Expected<StoredImage> restoreImage(const QString& libraryDirectory, const QString& backup, const QString& id,
                                   const QString& filename) {
    // Scenes built at the same time may restore the same image: one restore at a time, so the
    // later one finds the earlier one's copy in place.
    static SerialQueue queue("quorvex.library.restore");
    std::optional<Expected<StoredImage>> result;
    queue.sync([&] { result.emplace(restoreImageNow(libraryDirectory, backup, id, filename)); });
    return std::move(*result);
}

QString setAsideDamagedFile(const QString& path, const QString& reason) {
    const QString aside = freeSiblingName(path, QStringLiteral(".damaged"));
    if (const Status renamed = renameNoReplace(path, aside); !renamed) {
        QV_LOG_ERROR("Unreadable library list {} could not be set aside: {}", path, renamed.error().message);
        return {};
    }
    QV_LOG_WARNING("Unreadable library list {} ({}) was set aside as {}", path, reason, aside);
    return aside;
}

void removeFiles(const QStringList& paths) {
    for (const QString& path : paths)
        QFile::remove(path);
}

} // namespace qv::LibraryStorage

#include "project/project_assets.h"

#include "base/atomic_file.h"
#include "base/logging.h"
#include "project/file_operations.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>

namespace qv {
namespace {

struct UsedImageKind {
    QString folder;
    QString errorDomain;
    QString notFoundMessage;
    QString (*thumbnailName)(const LibraryImageEntry&);
    bool logsThumbnailFailure;
};

const UsedImageKind watermarkKind{ProjectAssetName::usedWatermarksFolder, UsedImageError::watermarkDomain,
                                  QStringLiteral("Watermark not found in system library"),
                                  usedWatermarkThumbnailName, true};
const UsedImageKind backgroundKind{ProjectAssetName::usedBackgroundsFolder, UsedImageError::backgroundDomain,
                                   QStringLiteral("Background not found in system library"),
                                   usedBackgroundThumbnailName, false};

// One plain name inside the folder: library fields must not lead the copy elsewhere.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

Expected<QByteArray> encodePng(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !QImageWriter(&buffer, "png").write(image))
        return Error{QStringLiteral("CursorImage"), -1, QStringLiteral("Failed to convert cursor image to PNG")};
    return data;
}

Status saveUsedImage(const QString& projectDirectory, const std::optional<QString>& selectedId,
                     const ImageLibrarySource* library, const UsedImageKind& kind) {
    if (!selectedId)
        return {};
    std::optional<LibraryImageEntry> entry;
    if (library) {
        for (const LibraryImageEntry& candidate : library->libraryImageEntries()) {
            if (candidate.id == *selectedId) {
                entry = candidate;
                break;
            }
        }
    }
    if (!entry) {
        if (findUsedImageCopy(QDir(projectDirectory).filePath(kind.folder), *selectedId))
            return {};
        return Error{kind.errorDomain, UsedImageError::notFound, kind.notFoundMessage};
    }

    const QString imageName = usedImageFileName(*entry);
    const QString thumbnailName = kind.thumbnailName(*entry);
    if (!isPlainFileName(imageName) || !isPlainFileName(thumbnailName))
        return Error{kind.errorDomain, UsedImageError::unsafeName,
                     QStringLiteral("Library entry has an unsafe file name: %1").arg(imageName)};

    const QDir folder(QDir(projectDirectory).filePath(kind.folder));
    if (const Status made = makePath(folder.path()); !made)
        return made;

    if (const QString target = folder.filePath(imageName); !pathExists(target)) {
        if (const Status copied = copyFileAtomically(entry->originalPath, target); !copied)
            return copied;
    }
    if (!QFileInfo::exists(entry->thumbnailPath))
        return {};
    if (const QString target = folder.filePath(thumbnailName); !pathExists(target)) {
        const Status copied = copyFileAtomically(entry->thumbnailPath, target);
        if (!copied && kind.logsThumbnailFailure)
            QV_LOG_WARNING("Failed to copy thumbnail backup: {}", copied.error().description());
    }
    return {};
}

} // namespace

std::optional<QString> cursorImagePath(const QString& projectDirectory, const CursorType& type) {
    if (!type.isSafeFileName())
        return std::nullopt;
    return QDir(projectDirectory).filePath(ProjectAssetName::cursorsFolder + u'/' + type.rawValue() + QStringLiteral(".png"));
}

Status saveCursorImages(const QString& projectDirectory, const CursorImageSource& source) {
    const QString folder = QDir(projectDirectory).filePath(ProjectAssetName::cursorsFolder);
    if (const Status made = makePath(folder); !made)
        return made;

    const QHash<CursorType, CursorInfo> descriptions = source.cursorInfoCache();
    QJsonArray saved;
    for (const auto& [type, image] : source.allCursorImages()) {
        const auto path = cursorImagePath(projectDirectory, type);
        if (!path) {
            QV_LOG_ERROR("Skipping cursor image with an unsafe identifier: {}", type.rawValue());
            continue;
        }
        const auto png = encodePng(image);
        if (!png)
            return png.error();
        if (const Status written = writeFileAtomically(*path, *png); !written)
            return written;
        if (const auto description = descriptions.constFind(type); description != descriptions.constEnd())
            saved.append(description->toJson());
    }
    // QJsonObject keeps its keys sorted, so the file lists them in key order.
    return writeFileAtomically(QDir(projectDirectory).filePath(ProjectAssetName::cursorsFile),
                               QJsonDocument(saved).toJson(QJsonDocument::Indented));
}

Expected<QList<CursorInfo>> loadCursorInfo(const QString& projectDirectory) {
    const QString path = QDir(projectDirectory).filePath(ProjectAssetName::cursorsFile);
    const auto data = readWholeFile(path);
    if (!data) {
        QV_LOG_ERROR("Failed to load cursor info: {}", data.error().description());
        return data.error();
    }
    QList<CursorInfo> descriptions;
    try {
        descriptions = JsonValueReader(parseJsonArray(*data), QString())
                           .toList<CursorInfo>([](const JsonValueReader& value) { return CursorInfo::fromJson(value.toObject()); });
    } catch (const JsonDecodeError& error) {
        QV_LOG_ERROR("Failed to load cursor info: {}", QString::fromStdString(error.what()));
        return Error{QStringLiteral("CursorInfo"), 1, path + QStringLiteral(": ") + QString::fromStdString(error.what())};
    }
    QList<CursorInfo> safe;
    for (const CursorInfo& description : descriptions) {
        if (description.type.isSafeFileName())
            safe.append(description);
        else
            QV_LOG_ERROR("Skipping cursor info with an unsafe identifier: {}", description.type.rawValue());
    }
    return safe;
}

std::optional<UsedImageCopy> findUsedImageCopy(const QString& folder, const QString& id) {
    const QString prefix = id + u'-';
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (name.startsWith(prefix) && !name.contains(QStringLiteral("-thumb")))
            return UsedImageCopy{QDir(folder).filePath(name), name.mid(prefix.size())};
    return std::nullopt;
}

QString usedImageFileName(const LibraryImageEntry& entry) {
    return entry.id + u'-' + entry.filename;
}

QString usedWatermarkThumbnailName(const LibraryImageEntry& entry) {
    return entry.id + u'-' + QString(entry.filename).replace(u'.', QStringLiteral("-thumb."));
}

QString usedBackgroundThumbnailName(const LibraryImageEntry& entry) {
    return entry.id + QStringLiteral("-thumb.png");
}

Status saveWatermarkData(const QString& projectDirectory, const std::optional<QString>& selectedWatermarkId,
                         const ImageLibrarySource* library) {
    return saveUsedImage(projectDirectory, selectedWatermarkId, library, watermarkKind);
}

Status saveBackgroundData(const QString& projectDirectory, const std::optional<QString>& selectedBackgroundId,
                          const ImageLibrarySource* library) {
    return saveUsedImage(projectDirectory, selectedBackgroundId, library, backgroundKind);
}

} // namespace qv

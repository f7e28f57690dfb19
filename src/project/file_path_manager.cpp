#include "project/file_path_manager.h"

#include "project/file_operations.h"
#include "project/project_info.h"
#include "project/project_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <cmath>

namespace qv {
namespace {

const QString defaultProjectName = QStringLiteral("Recording");
// A gigabyte as the file managers count it, so the threshold and the figures shown agree with them.
constexpr double bytesPerGB = 1e9;

bool endsWithPackageExtension(const QString& name) {
    return name.endsWith(QStringLiteral(".") + projectPackageExtension, Qt::CaseInsensitive);
}

QString withPackageExtension(const QString& name) {
    return endsWithPackageExtension(name) ? name : name + QStringLiteral(".") + projectPackageExtension;
}

QString absoluteCleanPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isSameLocation(const QString& a, const QString& b) {
    return absoluteCleanPath(a) == absoluteCleanPath(b);
}

Status createOriginalsAndThumbnails(const QString& libraryDirectory) {
    for (const QString& folder : {libraryDirectory, libraryDirectory + QStringLiteral("/originals"),
                                  libraryDirectory + QStringLiteral("/thumbnails")}) {
        if (const Status made = makePath(folder); !made)
            return made;
    }
    return {};
}

// Cuts the text to at most `maxBytes` of UTF-8 between whole characters as the reader sees them
// (a letter with its accents, an emoji).
QString truncatedToUtf8Bytes(const QString& text, int maxBytes) {
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    int bytes = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        bytes += int(QStringView(text).sliced(kept, next - kept).toUtf8().size());
        if (bytes > maxBytes)
            break;
        kept = next;
    }
    return text.left(kept);
}

// The name a package's numbered alternatives are made from: its folder name without ".qvrx".
QString packageBaseOf(const QFileInfo& package) {
    return package.suffix().toLower() == projectPackageExtension ? package.completeBaseName() : package.fileName();
}

QString numberedPackageName(const QString& base, int n) {
    return withPackageExtension(base + QStringLiteral("-%1").arg(n));
}

QString packageName(const QString& projectDirectory, const std::optional<QString>& originalFile,
                    const std::optional<QString>& preferredName) {
    const auto resolved = ProjectManager::resolveProjectName(projectDirectory, originalFile, preferredName);
    // Resolving fails only when "project.json" cannot be read, so there is no stored name.
    if (!resolved)
        return ProjectManager::fallbackProjectName(projectDirectory);
    if (!ProjectManager::syncProjectName(*resolved, projectDirectory)) {
        const auto info = readProjectInfo(projectDirectory);
        return ProjectManager::fallbackProjectName(projectDirectory, info ? info->name : QString());
    }
    return *resolved;
}

// Whether a save puts the package beside the file the project was opened from (else in "projects").
bool savesBesideOriginal(const std::optional<QString>& originalFile) {
    return originalFile && pathExists(*originalFile);
}

// A working folder saved under the name of the package it was opened from takes that package's
// place: the package is the project's own.
bool replacesOwnPackage(const QString& projectDirectory, const std::optional<QString>& originalFile,
                        const QString& wanted) {
    return savesBesideOriginal(originalFile) && !isSameLocation(*originalFile, projectDirectory) &&
           isSameLocation(wanted, *originalFile);
}

// Puts the project folder in place of the project's own earlier package. The old package is
// set aside first and removed only once the new one is in place; on failure it comes back.
// What cannot be removed once the new package is in place is told with it.
Expected<SavedPackage> replaceOwnPackage(const QString& projectDirectory, const QString& package) {
    const QString staging = freeSiblingName(package, QStringLiteral(".saving"));
    const QString aside = freeSiblingName(package, QStringLiteral(".old"));
    std::optional<Error> leftOver;
    if (const Status staged = moveItem(projectDirectory, staging); !staged) {
        if (!FileMoveError::placed(staged.error()))
            return staged.error();
        leftOver = staged.error();
    }
    if (const Status setAside = renameNoReplace(package, aside); !setAside) {
        moveItem(staging, projectDirectory);
        return setAside.error();
    }
    if (const Status placed = renameNoReplace(staging, package); !placed) {
        renameNoReplace(aside, package);
        moveItem(staging, projectDirectory);
        return placed.error();
    }
    if (const Status removed = removeDirectoryRecursively(aside); !removed && !leftOver) {
        leftOver = removed.error();
        leftOver->path = aside;
    }
    return SavedPackage{package, leftOver};
}

// A failure of the repackaging, told with the place the package was to go.
Error notPlacedAt(Error error, const QString& place) {
    error.path = place;
    return error;
}

} // namespace

StorageCheckResult StorageCheckResult::measure(qint64 availableBytes, double requiredGB) {
    const double availableGB = double(availableBytes) / bytesPerGB;
    return {availableBytes, availableGB >= requiredGB, availableGB, requiredGB};
}

FilePathManager::FilePathManager(WallClock clock) : m_clock(std::move(clock)) {}

FilePathManager& FilePathManager::shared() {
    static FilePathManager instance;
    return instance;
}

QString FilePathManager::recordingRootDirectory() const {
    const QString custom = ProjectSettingsKeys::customRecordingDirectory.read();
    if (!custom.isEmpty())
        return custom;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(appNameStr);
}

QString FilePathManager::projectsDirectory() const {
    return QDir(recordingRootDirectory()).filePath(QStringLiteral("projects"));
}

Status FilePathManager::ensureProjectsDirectory() const {
    return makePath(projectsDirectory());
}

QString FilePathManager::applicationSupportDirectory() {
    // $XDG_DATA_HOME itself: AppDataLocation would add the organisation and the name twice.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(appNameStr);
}

QString FilePathManager::exportWorkFileNotesDirectory() {
    return QDir(applicationSupportDirectory()).filePath(QStringLiteral("ExportWorkFiles"));
}

QString FilePathManager::customWatermarksDirectory() {
    return QDir(applicationSupportDirectory()).filePath(QStringLiteral("CustomWatermarks"));
}

QString FilePathManager::customBackgroundsDirectory() {
    return QDir(applicationSupportDirectory()).filePath(QStringLiteral("CustomBackgrounds"));
}

Status FilePathManager::ensureCustomWatermarkSubdirectories() {
    return createOriginalsAndThumbnails(customWatermarksDirectory());
}

Status FilePathManager::ensureCustomBackgroundSubdirectories() {
    return createOriginalsAndThumbnails(customBackgroundsDirectory());
}

QString FilePathManager::packageURL(const QString& projectName, const QDateTime& time) const {
    const QString timestamp = QStringLiteral("-") + fileNameTimestamp(time);
    const QString name = packageBaseName(projectName, int(timestamp.toUtf8().size())) + timestamp;
    return QDir(projectsDirectory()).filePath(withPackageExtension(name));
}

QString FilePathManager::uniquePackageURL(const QString& location, const std::optional<QString>& excluding) {
    const QFileInfo info(QDir::cleanPath(location));
    const QString base = packageBaseOf(info);
    const QDir parent = info.dir();
    QString candidate = info.filePath();
    for (int n = 2; pathExists(candidate); ++n) {
        if (excluding && isSameLocation(candidate, *excluding))
            break;
        candidate = parent.filePath(numberedPackageName(base, n));
    }
    return candidate;
}

QString FilePathManager::typedProjectName(const QString& entered) {
    QString name = entered.trimmed();
    while (endsWithPackageExtension(name))
        name = name.chopped(projectPackageExtension.size() + 1).trimmed();
    return name;
}

QString FilePathManager::sanitizedProjectName(const QString& name) {
    QString result = name.trimmed();
    for (QChar& c : result) {
        if (c == u'/' || c == u'\\' || c == u':')
            c = u'-';
    }
    return result.isEmpty() ? defaultProjectName : result;
}

QString FilePathManager::packageBaseName(const QString& name, int moreBytes) {
    QString base = sanitizedProjectName(name);
    // No file name holds a NUL; a leading dot would hide the folder from the file manager.
    base.replace(QChar(0), u'-');
    for (qsizetype i = 0; i < base.size() && base.at(i) == u'.'; ++i)
        base[i] = u'-';
    const int extensionBytes = 1 + int(projectPackageExtension.size());
    return truncatedToUtf8Bytes(base, maxNameBytes - workNameBytes - numberedSuffixBytes - extensionBytes - moreBytes);
}

QString FilePathManager::packageFolderName(const QString& name) {
    return withPackageExtension(packageBaseName(name));
}

bool FilePathManager::isPackageFolderOf(const QString& folderName, const QString& name) {
    const QString wanted = packageFolderName(name);
    if (folderName == wanted)
        return true;
    // A taken name moved on to "<base>-2.qvrx", "-3", ... (uniquePackageURL).
    const QString base = packageBaseOf(QFileInfo(wanted));
    if (!folderName.startsWith(base + QLatin1Char('-')))
        return false;
    qsizetype end = base.size() + 1;
    while (end < folderName.size() && folderName.at(end).isDigit())
        ++end;
    bool isNumber = false;
    const int n = QStringView(folderName).sliced(base.size() + 1, end - base.size() - 1).toInt(&isNumber);
    return isNumber && n >= 2 && folderName == numberedPackageName(base, n);
}

Status FilePathManager::setCustomRecordingDirectory(const QString& directory) const {
    ProjectSettingsKeys::customRecordingDirectory.write(directory);
    ProjectSettingsKeys::defaultDirectoryConfigured.write(true);
    return ensureProjectsDirectory();
}

Status FilePathManager::resetRecordingDirectoryToDefault() const {
    ProjectSettingsKeys::customRecordingDirectory.reset();
    ProjectSettingsKeys::defaultDirectoryConfigured.write(false);
    return ensureProjectsDirectory();
}

QString FilePathManager::nearestExistingFolder(const QString& path) {
    QFileInfo existing(absoluteCleanPath(path));
    while (!existing.exists() && !existing.isRoot())
        existing = QFileInfo(existing.absolutePath());
    return existing.absoluteFilePath();
}

Expected<StorageCheckResult> FilePathManager::checkStorageSpace(double requiredGB) const {
    // Before the first recording the root does not exist; its volume is that of the nearest
    // folder above it that does.
    const QString existing = nearestExistingFolder(recordingRootDirectory());
    const QStorageInfo storage(existing);
    const QString domain = QStringLiteral("FilePathError");
    if (!storage.isValid() || !storage.isReady())
        return Error{domain, 1, QStringLiteral("Failed to check disk space: cannot examine the volume of %1")
                                    .arg(existing)};
    const qint64 available = storage.bytesAvailable();
    if (available < 0)
        return Error{domain, 1, QStringLiteral("Unable to retrieve available storage capacity")};
    return StorageCheckResult::measure(available, requiredGB);
}

QString FilePathManager::formatStorageSize(qint64 bytes) {
    const double gigabytes = double(bytes) / bytesPerGB;
    // Decided on the figure as shown, so 999.96 GB reads "1.0 TB", not "1000.0 GB".
    if (std::round(gigabytes * 10) >= 10000)
        return QString::asprintf("%.1f TB", gigabytes / 1000);
    return QString::asprintf("%.1f GB", gigabytes);
}

QString FilePathManager::packageParentDirectory(const std::optional<QString>& originalFile) const {
    if (savesBesideOriginal(originalFile))
        return QFileInfo(QDir::cleanPath(*originalFile)).absolutePath();
    return projectsDirectory();
}

QString FilePathManager::plannedPackageLocation(const QString& projectDirectory,
                                                const std::optional<QString>& originalFile,
                                                const QString& name) const {
    const QString wanted = QDir(packageParentDirectory(originalFile)).filePath(packageFolderName(name));
    if (replacesOwnPackage(projectDirectory, originalFile, wanted))
        return wanted;
    return uniquePackageURL(wanted, projectDirectory);
}

Expected<SavedPackage> FilePathManager::finalizeProjectPackage(const QString& projectDirectory,
                                                               const std::optional<QString>& originalFile,
                                                               const std::optional<QString>& preferredName) const {
    const QString wanted = QDir(packageParentDirectory(originalFile))
                               .filePath(packageFolderName(packageName(projectDirectory, originalFile, preferredName)));
    if (!savesBesideOriginal(originalFile)) {
        if (const Status made = ensureProjectsDirectory(); !made)
            return notPlacedAt(made.error(), wanted);
    }

    if (replacesOwnPackage(projectDirectory, originalFile, wanted)) {
        Expected<SavedPackage> replaced = replaceOwnPackage(projectDirectory, wanted);
        if (!replaced)
            return notPlacedAt(replaced.error(), wanted);
        return replaced;
    }

    Status moved;
    QString target = wanted;
    for (int attempt = 0; attempt < 100; ++attempt) {
        target = uniquePackageURL(wanted, projectDirectory);
        if (isSameLocation(target, projectDirectory))
            return SavedPackage{projectDirectory, std::nullopt};
        moved = moveItem(projectDirectory, target);
        if (moved)
            return SavedPackage{target, std::nullopt};
        // In its new place, with the rest of its old one left behind.
        if (FileMoveError::placed(moved.error()))
            return SavedPackage{target, moved.error()};
        // Another item took the name in the meantime: look for the next free one.
        if (moved.error().code != EEXIST && moved.error().code != ENOTEMPTY)
            break;
    }
    return notPlacedAt(moved.error(), target);
}

} // namespace qv

#include "project/project_manager.h"

#include "base/atomic_file.h"
#include "base/logging.h"
#include "platform/media/media_probe.h"
#include "project/file_operations.h"
#include "project/localized_text.h"
#include "project/project_assets.h"
#include "project/project_migration.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace qv {
namespace {

QString baseNameOf(const QString& location) {
    return QFileInfo(QDir::cleanPath(location)).completeBaseName();
}

// What a recorded file holds; nothing when it is missing or unreadable (logged).
std::optional<MediaInfo> probeRecordedVideo(const QString& path) {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    auto info = MediaProbe::probe(path);
    if (!info) {
        QV_LOG_WARNING("Cannot read the recorded video {}: {}", path, info.error().description());
        return std::nullopt;
    }
    return std::move(*info);
}

// A new project that cannot be made where recordings go; the detail stays for the log.
Error notWritable(const Error& cause) {
    return Error{QStringLiteral("ProjectManager"), int(ProjectCreateError::folderNotWritable), cause.message};
}

} // namespace

ProjectManager::ProjectManager(FilePathManager& paths) : m_paths(paths) {}

ProjectManager& ProjectManager::shared() {
    static ProjectManager instance(FilePathManager::shared());
    return instance;
}

QString ProjectManager::cacheKey(const QString& projectDirectory) {
    return QDir::cleanPath(QFileInfo(projectDirectory).absoluteFilePath());
}

Expected<QString> ProjectManager::setupProjectDirectory(const QString& projectName, const QDateTime& time) {
    if (const Status made = m_paths.ensureProjectsDirectory(); !made) {
        QV_LOG_ERROR("Failed to create project directory: {}", made.error().description());
        return notWritable(made.error());
    }
    const QString wanted = m_paths.packageURL(projectName, time);
    // Two recordings in one second get two folders: the name moves on to "-2", "-3", ...
    for (;;) {
        const QString candidate = FilePathManager::uniquePackageURL(wanted);
        const Status made = createNewDirectory(candidate);
        if (made)
            return candidate;
        if (made.error().code != EEXIST) {
            QV_LOG_ERROR("Failed to create project directory: {}", made.error().description());
            return notWritable(made.error());
        }
    }
}

Expected<QString> ProjectManager::setupNewProject() {
    const QDateTime now = m_paths.now();
    const Expected<QString> directory = setupProjectDirectory(QStringLiteral("Recording"), now);
    if (!directory) {
        QV_LOG_ERROR("Failed to create project directory");
        return directory.error();
    }
    // The name follows the folder, "-2" included, so the two never disagree.
    if (const Status written = writeProjectInfo(*directory, makeNewProjectInfo(baseNameOf(*directory), now)); !written) {
        QV_LOG_ERROR("Failed to write the new project file: {}", written.error().description());
        removeDirectoryRecursively(*directory);
        return notWritable(written.error());
    }
    auto config = std::make_shared<VideoConfig>();
    config->filePaths.setProjectDirectory(*directory);
    m_videoConfigCache.insert(cacheKey(*directory), config);
    return directory;
}

VideoConfigPtr ProjectManager::loadVideoConfig(const QString& projectDirectory) {
    auto config = std::make_shared<VideoConfig>();
    config->filePaths.setProjectDirectory(projectDirectory);
    // Frame rates stay at their defaults: the counts are taken at 10 and 30 frames per second
    // until the scene reads the media itself.
    if (const auto screen = probeRecordedVideo(config->filePaths.videoPath())) {
        config->updateDuration(screen->duration);
        if (screen->video)
            config->updateInputSize(screen->video->width, screen->video->height);
    }
    if (const auto camera = probeRecordedVideo(config->filePaths.cameraVideoPath())) {
        config->updateCameraDuration(camera->duration);
        if (camera->video)
            config->updateCameraInputSize(camera->video->width, camera->video->height);
    }
    return config;
}

VideoConfigPtr ProjectManager::videoConfig(const QString& projectDirectory) {
    const QString key = cacheKey(projectDirectory);
    if (const auto cached = m_videoConfigCache.constFind(key); cached != m_videoConfigCache.constEnd())
        return *cached;
    VideoConfigPtr config = loadVideoConfig(projectDirectory);
    m_videoConfigCache.insert(key, config);
    return config;
}

void ProjectManager::cacheVideoConfig(const QString& projectDirectory, VideoConfigPtr config) {
    m_videoConfigCache.insert(cacheKey(projectDirectory), std::move(config));
}

void ProjectManager::removeVideoConfig(const QString& projectDirectory) {
    m_videoConfigCache.remove(cacheKey(projectDirectory));
}

bool ProjectManager::hasCachedVideoConfig(const QString& projectDirectory) const {
    return m_videoConfigCache.contains(cacheKey(projectDirectory));
}

Status ProjectManager::updateRecordMetaData(const QString& projectDirectory, const QSizeF& screenSize, qint64 scaleFactor,
                                            StreamType streamType) {
    auto info = readProjectInfo(projectDirectory);
    if (!info)
        return info.error();
    info->recordMetaData = RecordMetaData{screenSize, scaleFactor, streamType, std::nullopt};
    return writeProjectInfo(projectDirectory, *info);
}

Status ProjectManager::updateRecordedTracks(const QString& projectDirectory, const RecordedTracks& tracks) {
    auto info = readProjectInfo(projectDirectory);
    if (!info)
        return info.error();
    if (!info->recordMetaData)
        return Error{projectErrorDomain, 1, QStringLiteral("%1 holds no recording metadata").arg(projectFileName)};
    info->recordMetaData->recordedTracks = tracks;
    return writeProjectInfo(projectDirectory, *info);
}

Expected<QString> ProjectManager::resolveProjectName(const QString& projectDirectory,
                                                     const std::optional<QString>& originalFile,
                                                     const std::optional<QString>& preferredName) {
    if (preferredName && !preferredName->isEmpty())
        return *preferredName;
    const auto info = readProjectInfo(projectDirectory);
    if (originalFile) {
        // A folder named after the stored name (its separators, a leading dot or its length
        // changed on the way) gives that name back as the user typed it; a folder renamed by
        // hand gives its own.
        if (info && !info->name.trimmed().isEmpty() &&
            FilePathManager::isPackageFolderOf(QFileInfo(QDir::cleanPath(*originalFile)).fileName(), info->name))
            return info->name;
        return baseNameOf(*originalFile);
    }
    if (!info)
        return info.error();
    return info->name;
}

Status ProjectManager::syncProjectName(const QString& name, const QString& projectDirectory) {
    auto info = readProjectInfo(projectDirectory);
    if (!info)
        return info.error();
    if (info->name == name)
        return {};
    info->name = name;
    return writeProjectInfo(projectDirectory, *info);
}

QString ProjectManager::fallbackProjectName(const QString& projectDirectory, const QString& storedName) {
    return storedName.isEmpty() ? baseNameOf(projectDirectory) : storedName;
}

QString ProjectManager::resolveDisplayProjectName(const QString& projectDirectory,
                                                  const std::optional<QString>& originalFile) {
    const auto resolved = resolveProjectName(projectDirectory, originalFile);
    if (!resolved) {
        QV_LOG_WARNING("⚠️ [ProjectManager] 无法通过优先级逻辑解析项目名称: {}", resolved.error().description());
        // Resolving fails only when "project.json" cannot be read, so there is no stored name.
        if (const QString folderName = fallbackProjectName(projectDirectory); !folderName.isEmpty())
            return folderName;
        return localizedText("untitled");
    }
    if (const Status synced = syncProjectName(*resolved, projectDirectory); !synced)
        QV_LOG_WARNING("⚠️ [ProjectManager] 无法同步项目名称: {}", synced.error().description());
    return *resolved;
}

void ProjectManager::setImageLibraries(const ImageLibrarySource* watermarks, const ImageLibrarySource* backgrounds) {
    m_watermarks = watermarks;
    m_backgrounds = backgrounds;
}

SceneSaveStatus ProjectManager::saveSceneConfig(const SceneConfig& sceneSettings, const QString& projectDirectory) const {
    using Step = SceneSaveStatus::Step;
    SceneConfig config = SceneConfig::withAllFields(sceneSettings);
    config.motionIntensity = 0.2;
    auto info = readProjectInfo(projectDirectory);
    if (!info)
        return {Step::settings, info.error()};
    info->sceneConfig = config;
    if (const Status written = writeProjectInfo(projectDirectory, *info); !written)
        return {Step::settings, written.error()};
    if (const Status copied = saveWatermarkData(projectDirectory, config.selectedCustomWatermarkId, m_watermarks); !copied)
        return {Step::watermark, copied.error()};
    if (const Status copied = saveBackgroundData(projectDirectory, config.customBackgroundId, m_backgrounds); !copied)
        return {Step::background, copied.error()};
    return {};
}

Expected<OpenedProject> ProjectManager::openProject(const QString& location) {
    const auto failure = [](ProjectOpenError kind, const Error& error) {
        return Error{QStringLiteral("ProjectManager"), int(kind), error.message};
    };
    const auto directory = ensureProjectDirectory(location);
    if (!directory)
        return failure(pathExists(location) ? ProjectOpenError::notConverted : ProjectOpenError::notFound,
                       directory.error());
    const auto data = readWholeFile(QDir(*directory).filePath(projectFileName));
    if (!data)
        return failure(ProjectOpenError::unreadable, data.error());
    auto info = ProjectInfo::decode(*data);
    if (!info)
        return failure(ProjectOpenError::damaged, info.error());
    return OpenedProject{*directory, std::move(*info)};
}

} // namespace qv

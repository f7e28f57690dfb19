#pragma once

#include "base/expected.h"
#include "project/file_path_manager.h"
#include "project/image_library_source.h"
#include "project/project_info.h"
#include "project/video_config.h"

#include <QHash>
#include <QSizeF>
#include <QString>

#include <optional>

namespace qv {

// Why openProject() failed: the code of its error (domain "ProjectManager"), whose message keeps
// the English detail for the log.
enum class ProjectOpenError {
    notFound = 2,     // nothing at the location
    notConverted = 3, // an old single-file package that could not be made a folder
    unreadable = 4,   // its "project.json" cannot be read
    damaged = 5,      // its "project.json" is not a project's record
};

// Why setupNewProject() failed: the code of its error (domain "ProjectManager"), whose message
// keeps the English detail for the log.
enum class ProjectCreateError {
    folderNotWritable = 6, // the recording folder, or a project's folder or file in it, cannot be made
};

// The outcome of saveSceneConfig(): on failure, the error of the step that failed, and that
// step; the steps before it are done.
class SceneSaveStatus : public Status {
public:
    enum class Step {
        settings,   // reading or writing "project.json": nothing was saved
        watermark,  // copying the watermark in use: the settings are saved
        background, // copying the background image in use: the settings and the watermark are saved
    };

    SceneSaveStatus() = default;
    SceneSaveStatus(Step step, Error error) : Status(std::move(error)), m_step(step) {}
    Step failedStep() const { return m_step; }

private:
    Step m_step = Step::settings;
};

// A project ready to be shown: its package folder and its record.
struct OpenedProject {
    QString directory;
    ProjectInfo info;
};

// Creates, opens and rewrites projects, settles the name a project is shown under, and keeps
// the video parameters of every project in use. Used from the main thread.
class ProjectManager {
public:
    explicit ProjectManager(FilePathManager& paths);
    static ProjectManager& shared();

    // A new recording's package "projects/Recording-yyyy-MM-dd-HH-mm-ss.qvrx" (made unique with
    // "-2", "-3", ... when that second is taken) with its first "project.json"; its video
    // parameters are cached. Fails with ProjectCreateError::folderNotWritable when the folder or the
    // file cannot be made.
    Expected<QString> setupNewProject();
    // Makes a new package folder named after the project in "projects", never reusing one.
    Expected<QString> setupProjectDirectory(const QString& projectName, const QDateTime& time);

    // Video parameters read from the recorded media of the folder (not cached): duration and
    // size of the screen and camera videos, read with libavformat. Never fails: missing or
    // unreadable files leave the defaults.
    static VideoConfigPtr loadVideoConfig(const QString& projectDirectory);
    // The shared parameters of the folder, loaded and cached on first request.
    VideoConfigPtr videoConfig(const QString& projectDirectory);
    // Keeps `config` as the folder's shared parameters (one read by a scene, say).
    void cacheVideoConfig(const QString& projectDirectory, VideoConfigPtr config);
    void removeVideoConfig(const QString& projectDirectory);
    bool hasCachedVideoConfig(const QString& projectDirectory) const;

    // Replaces the recording metadata in "project.json".
    static Status updateRecordMetaData(const QString& projectDirectory, const QSizeF& screenSize, qint64 scaleFactor,
                                       StreamType streamType);
    // Notes in the recording metadata which optional tracks the recording wrote; fails when
    // "project.json" cannot be read or holds no recording metadata.
    static Status updateRecordedTracks(const QString& projectDirectory, const RecordedTracks& tracks);

    // By priority: a non-empty preferred name; the opened file's base name, unless the file is
    // the package named after the name in "project.json", which is then the name; the name in
    // "project.json" (which may be empty; an unreadable file is the failure).
    static Expected<QString> resolveProjectName(const QString& projectDirectory, const std::optional<QString>& originalFile,
                                                const std::optional<QString>& preferredName = std::nullopt);
    // Writes the name into "project.json" when it differs; nothing when it is the same.
    static Status syncProjectName(const QString& name, const QString& projectDirectory);
    // The name used when resolving or synchronising fails: the name read from "project.json"
    // when not empty, else the folder's name without its extension (which may be empty).
    static QString fallbackProjectName(const QString& projectDirectory, const QString& storedName = {});
    // The name for the editor's title and window list; keeps "project.json" in step with the
    // opened file's name when the folder was renamed by hand. Never fails: falls back to the
    // folder's name, then "untitled".
    static QString resolveDisplayProjectName(const QString& projectDirectory, const std::optional<QString>& originalFile);

    // The libraries whose images a save copies into the project (owned by the caller).
    void setImageLibraries(const ImageLibrarySource* watermarks, const ImageLibrarySource* backgrounds);
    // The editor's save: the scene's settings (built by the scene) go into "project.json" with
    // motion intensity 0.2, then the selected watermark and background are copied in.
    SceneSaveStatus saveSceneConfig(const SceneConfig& sceneSettings, const QString& projectDirectory) const;

    // Makes sure the package is a folder (converting an old single-file package) and reads its
    // record. The shell then brings the folder's editor to the front, or opens one.
    static Expected<OpenedProject> openProject(const QString& location);

    // The cache key of a folder: its absolute, cleaned path.
    static QString cacheKey(const QString& projectDirectory);

private:
    FilePathManager& m_paths;
    QHash<QString, VideoConfigPtr> m_videoConfigCache;
    const ImageLibrarySource* m_watermarks = nullptr;
    const ImageLibrarySource* m_backgrounds = nullptr;
};

} // namespace qv

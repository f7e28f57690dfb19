#pragma once

#include "base/expected.h"
#include "base/isolated_text.h"
#include "base/settings_key.h"
#include "project/wall_clock.h"

#include <QString>

#include <optional>

namespace qv {

inline const QString projectPackageExtension = QStringLiteral("qvrx");

// A project's name with the package extension ("Demo.qvrx") as its window's title: the window
// manager draws it, so a right-to-left name is embedded with the marks every title bar knows, and
// the extension stays at its end.
inline QString packageDisplayName(const QString& name) {
    return embeddedText(name) + QLatin1Char('.') + projectPackageExtension;
}

// Settings of project storage. An empty custom root means the default root.
namespace ProjectSettingsKeys {
inline const SettingsKey<QString> customRecordingDirectory{QStringLiteral("customRecordingDirectory"), QString()};
inline const SettingsKey<bool> defaultDirectoryConfigured{QStringLiteral("defaultDirectoryConfigured"), false};
} // namespace ProjectSettingsKeys

// Free space of the volume that holds (or will hold) the recording root.
struct StorageCheckResult {
    qint64 availableBytes = 0;
    bool isSufficient = false;
    double availableGB = 0;
    double requiredGB = 0;

    static StorageCheckResult measure(qint64 availableBytes, double requiredGB);
};

// Where a save put a project's package. `leftOver`: the package is whole in its place, but what
// it was before (its folder elsewhere, the package it replaced) could not be removed all; the
// error's path is where that lies, its system reason why.
struct SavedPackage {
    QString location;
    std::optional<Error> leftOver;
};

// Where Quorvex keeps its files and how project packages are named. Holds no state besides its
// clock: every call reads the settings and the file system anew, from any thread.
class FilePathManager {
public:
    explicit FilePathManager(WallClock clock = systemWallClock);
    static FilePathManager& shared();

    static inline const QString appNameStr = QStringLiteral("Quorvex");

    // The chosen root, else "Quorvex" in the user's Documents folder. Creates nothing.
    QString recordingRootDirectory() const;
    QString projectsDirectory() const;
    Status ensureProjectsDirectory() const;

    // $XDG_DATA_HOME/Quorvex, the application-support folder.
    static QString applicationSupportDirectory();
    static QString customWatermarksDirectory();
    static QString customBackgroundsDirectory();
    // Where exports note their work files while they write (WorkFile's notes folder).
    static QString exportWorkFileNotesDirectory();
    // The library folder with its "originals" and "thumbnails".
    static Status ensureCustomWatermarkSubdirectories();
    static Status ensureCustomBackgroundSubdirectories();

    // The clock's time: the one reading that names a new project.
    QDateTime now() const { return m_clock(); }

    // "projects/<package base name>-yyyy-MM-dd-HH-mm-ss.qvrx" at the given time; creates nothing.
    QString packageURL(const QString& projectName, const QDateTime& time) const;
    QString packageURL(const QString& projectName) const { return packageURL(projectName, now()); }
    // The location itself when free (or when it is `excluding`), else "<base>-2.qvrx",
    // "<base>-3.qvrx", ... beside it.
    static QString uniquePackageURL(const QString& location, const std::optional<QString>& excluding = std::nullopt);
    // A name the user typed for a project: trimmed, with a ".qvrx" typed at its end (in any case,
    // once or more) taken as the package extension that every project's folder carries anyway.
    static QString typedProjectName(const QString& entered);
    // The name trimmed, with each "/", "\" and ":" made "-"; empty gives "Recording". Nothing
    // else changes: the package extension keeps inner dots harmless.
    static QString sanitizedProjectName(const QString& name);

    // The folder name of a package holds at most this many bytes (NAME_MAX)...
    static constexpr int maxNameBytes = 255;
    // ...of which a package keeps room for the names our file steps give it while they work on
    // it ("<package>.saving-2", "<package>.part", a hidden sibling while it is deleted)...
    static constexpr int workNameBytes = 24;
    // ...and for a numbered suffix, "-2" up to "-99999".
    static constexpr int numberedSuffixBytes = 6;
    // The folder name, without ".qvrx", of the package of a project named `name`: the sanitized
    // name, its leading dots made "-" (they would hide the folder), cut at whole characters so
    // that `moreBytes`, a numbered suffix and ".qvrx" fit. The project keeps `name` itself.
    static QString packageBaseName(const QString& name, int moreBytes = 0);
    // "<package base name>.qvrx": where a save puts a project named `name`, when that is free.
    static QString packageFolderName(const QString& name);
    // Whether the folder name is the one the package of a project named `name` is saved under,
    // or the numbered alternative it moved on to when that was taken.
    static bool isPackageFolderOf(const QString& folderName, const QString& name);

    Status setCustomRecordingDirectory(const QString& directory) const;
    Status resetRecordingDirectoryToDefault() const;

    // Measures the recording root, or its nearest existing parent while it does not exist yet.
    // Errors have the domain "FilePathError".
    Expected<StorageCheckResult> checkStorageSpace(double requiredGB) const;
    // The folder itself, or before it exists the nearest folder above it that does: where its
    // volume is asked about.
    static QString nearestExistingFolder(const QString& path);
    // "1.5 GB", "1.0 TB" in the desktop's file managers' units (10^9 and 10^12 bytes); always
    // "." as the decimal separator.
    static QString formatStorageSize(qint64 bytes);

    // Where a save would put the package of the project in `projectDirectory`, opened from
    // `originalFile`, once it is named `name`, as the disk is now: packageFolderName() beside the
    // opened file while that exists, else in "projects", numbered when another item has that
    // place. Creates and moves nothing.
    QString plannedPackageLocation(const QString& projectDirectory, const std::optional<QString>& originalFile,
                                   const QString& name) const;

    // The save's repackaging step: names the project (preferred name, else the opened file's
    // base name, else "project.json"'s name; written into "project.json" when it differs) and
    // moves the package to plannedPackageLocation(). Another item at that place is never
    // replaced. The project's own opened package may be replaced, and is removed only once the
    // new one is in place. A failure leaves the project where it was; the error's path is the
    // place the package was to go.
    Expected<SavedPackage> finalizeProjectPackage(const QString& projectDirectory,
                                                  const std::optional<QString>& originalFile,
                                                  const std::optional<QString>& preferredName) const;

private:
    // Beside the file the project was opened from while that exists, else "projects".
    QString packageParentDirectory(const std::optional<QString>& originalFile) const;

    WallClock m_clock;
};

} // namespace qv

#include "project/project_manager.h"

#include "log_capture.h"
#include "project_fixture.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QProcess>

#include <cstring>

using namespace qv;
using qv::test::fixedTime;

namespace {

class ProjectManagerTest : public qv::test::ProjectStorageTest {
protected:
    ProjectManager manager{paths};
};

// A library with fixed entries, the way the watermark and background libraries answer.
class FixedLibrary : public ImageLibrarySource {
public:
    QList<LibraryImageEntry> entries;
    QList<LibraryImageEntry> libraryImageEntries() const override { return entries; }
};

} // namespace

TEST_F(ProjectManagerTest, NewProjectAtAFixedClock) {
    const auto directory = manager.setupNewProject();
    ASSERT_TRUE(directory);
    EXPECT_EQ(*directory, projects() + "/Recording-2024-05-06-07-08-09.qvrx");
    const auto info = readProjectInfo(*directory);
    ASSERT_TRUE(info) << info.error().message.toStdString();
    EXPECT_EQ(info->name, "Recording-2024-05-06-07-08-09");
    EXPECT_EQ(info->recordingDate, fixedTime());
    EXPECT_EQ(info->formatVersion, "1.0.0");
    ASSERT_TRUE(info->recordMetaData);
    EXPECT_EQ(info->recordMetaData->screenSize, QSizeF(3456, 2234));

    // Its video parameters are cached with the folder as their project folder.
    EXPECT_TRUE(manager.hasCachedVideoConfig(*directory));
    const VideoConfigPtr config = manager.videoConfig(*directory);
    EXPECT_EQ(config->filePaths.projectDirectory, *directory);
    EXPECT_EQ(manager.videoConfig(*directory + "/"), config);
    manager.removeVideoConfig(*directory);
    EXPECT_FALSE(manager.hasCachedVideoConfig(*directory));
}

TEST_F(ProjectManagerTest, TwoRecordingsInOneSecondGetTwoFolders) {
    const auto first = manager.setupNewProject();
    const auto second = manager.setupNewProject();
    const auto third = manager.setupNewProject();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(*second, projects() + "/Recording-2024-05-06-07-08-09-2.qvrx");
    EXPECT_EQ(*third, projects() + "/Recording-2024-05-06-07-08-09-3.qvrx");
    EXPECT_EQ(readProjectInfo(*second)->name, "Recording-2024-05-06-07-08-09-2");
    EXPECT_EQ(readProjectInfo(*first)->name, "Recording-2024-05-06-07-08-09");
}

TEST_F(ProjectManagerTest, NoProjectWhenTheRootCannotBeMade) {
    writeText(path("file"), "x");
    ProjectSettingsKeys::customRecordingDirectory.write(path("file/root"));
    test::LogCapture log;
    const Expected<QString> directory = manager.setupNewProject();
    ASSERT_FALSE(directory);
    // The kind says what the user can mend: the folder recordings go to.
    EXPECT_EQ(directory.error().domain, "ProjectManager");
    EXPECT_EQ(directory.error().code, int(ProjectCreateError::folderNotWritable));
    EXPECT_EQ(log.linesStartingWith("ERROR Failed to create project directory: ").size(), 1);
    EXPECT_TRUE(log.lines().contains("ERROR Failed to create project directory"));
}

TEST_F(ProjectManagerTest, RecordMetaDataReplacesOnlyThatField) {
    const QString folder = makeProject(path("p.qvrx"), "Demo");
    ASSERT_TRUE(ProjectManager::updateRecordMetaData(folder, QSizeF(1920, 1080), 1, StreamType::Area));
    const auto info = readProjectInfo(folder);
    EXPECT_EQ(info->recordMetaData->screenSize, QSizeF(1920, 1080));
    EXPECT_EQ(info->recordMetaData->scaleFactor, 1);
    EXPECT_EQ(info->recordMetaData->streamType, StreamType::Area);
    EXPECT_EQ(info->name, "Demo");
    EXPECT_EQ(info->recordingDate, fixedTime());

    EXPECT_FALSE(ProjectManager::updateRecordMetaData(path("missing"), QSizeF(1, 1), 1, StreamType::Screen));

    // The recorded tracks go into the same metadata, leaving the rest as it was.
    ASSERT_TRUE(ProjectManager::updateRecordedTracks(folder, RecordedTracks{true, false, true}));
    const auto noted = readProjectInfo(folder);
    EXPECT_EQ(noted->recordMetaData->recordedTracks, (RecordedTracks{true, false, true}));
    EXPECT_EQ(noted->recordMetaData->streamType, StreamType::Area);
    EXPECT_EQ(noted->name, "Demo");
    EXPECT_FALSE(ProjectManager::updateRecordedTracks(path("missing"), RecordedTracks{}));
}

TEST_F(ProjectManagerTest, DisplayNameFollowsTheOpenedFile) {
    const QString package = makeProject(path("My Demo.qvrx"), "Old name");
    const QString file = package + "/project.json";

    EXPECT_EQ(ProjectManager::resolveDisplayProjectName(package, package), "My Demo");
    EXPECT_EQ(readProjectInfo(package)->name, "My Demo");
    // A second call writes nothing.
    const QDateTime written = QFileInfo(file).lastModified();
    const QByteArray bytes = readText(file);
    EXPECT_EQ(ProjectManager::resolveDisplayProjectName(package, package), "My Demo");
    EXPECT_EQ(readText(file), bytes);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
}

// A save puts each project in a folder named after it; opening that folder again shows the name
// as it was typed and writes nothing, whatever the folder name had to change. A folder renamed
// by hand still names its project.
TEST_F(ProjectManagerTest, ReopeningKeepsTheNameAsTyped) {
    const QString rtl = QString::fromUtf8("عرض تجريبي");
    const QStringList names{"Coming soon...", "v1..2", ".hidden", "a/b:c\\d", QString(199, 'x'),
                            QString(120, QChar(0x5F55)), rtl, "Plain"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(20).toStdString());
        const QString recording = makeProject(path("work/Recording.qvrx"), "Recording");
        const auto saved = paths.finalizeProjectPackage(recording, std::nullopt, name);
        ASSERT_TRUE(saved) << saved.error().message.toStdString();
        EXPECT_EQ(QFileInfo(saved->location).fileName(), FilePathManager::packageFolderName(name));
        const QByteArray stored = readText(saved->location + "/project.json");
        EXPECT_EQ(ProjectManager::resolveDisplayProjectName(saved->location, saved->location), name);
        EXPECT_EQ(readText(saved->location + "/project.json"), stored);
        // Saved again unchanged, it stays where it is.
        const auto unchanged = paths.finalizeProjectPackage(saved->location, saved->location, name);
        ASSERT_TRUE(unchanged);
        EXPECT_EQ(unchanged->location, saved->location);
        EXPECT_EQ(readProjectInfo(saved->location)->name, name);
    }

    // The second project of a name lies in "-2"; it is still the name as typed.
    const QString second = makeProject(path("work/Recording.qvrx"), "Recording");
    const auto numbered = paths.finalizeProjectPackage(second, std::nullopt, QString(".hidden"));
    ASSERT_TRUE(numbered);
    EXPECT_EQ(QFileInfo(numbered->location).fileName(), "-hidden-2.qvrx");
    EXPECT_EQ(ProjectManager::resolveDisplayProjectName(numbered->location, numbered->location), ".hidden");

    const QString renamed = path("Renamed by hand.qvrx");
    ASSERT_TRUE(QDir().rename(numbered->location, renamed));
    EXPECT_EQ(ProjectManager::resolveDisplayProjectName(renamed, renamed), "Renamed by hand");
    EXPECT_EQ(readProjectInfo(renamed)->name, "Renamed by hand");
}

TEST_F(ProjectManagerTest, DisplayNameFallbacks) {
    const QString emptyName = makeProject(path("Empty.qvrx"), "");
    EXPECT_EQ(ProjectManager::resolveDisplayProjectName(emptyName, std::nullopt), "");

    const QString missing = path("Lost.qvrx");
    QDir().mkpath(missing);
    test::LogCapture log;
    EXPECT_EQ(ProjectManager::resolveDisplayProjectName(missing, std::nullopt), "Lost");
    EXPECT_EQ(log.linesStartingWith("WARNING ⚠️ [ProjectManager] 无法通过优先级逻辑解析项目名称: ").size(), 1);

    EXPECT_EQ(ProjectManager::resolveProjectName(missing, std::nullopt, QString("Chosen")).value(), "Chosen");
    EXPECT_EQ(ProjectManager::resolveProjectName(missing, QString("/x/Trip.qvrx"), QString()).value(), "Trip");
    EXPECT_FALSE(ProjectManager::resolveProjectName(missing, std::nullopt, QString()));
}

TEST_F(ProjectManagerTest, SaveWritesTheSceneSettingsThenCopiesTheUsedImages) {
    const QString folder = makeProject(path("Save.qvrx"), "Save");
    writeText(path("logo.png"), "image");
    FixedLibrary watermarks;
    watermarks.entries = {{"w1", "logo.png", path("logo.png"), path("missing-thumb.png")}};
    FixedLibrary backgrounds;
    manager.setImageLibraries(&watermarks, &backgrounds);

    SceneConfig settings = SceneConfig::newProject();
    settings.motionIntensity = 0.7;
    settings.cornerRadius = 12;
    settings.shadowBlur.reset();
    settings.selectedCustomWatermarkId = "w1";
    ASSERT_TRUE(manager.saveSceneConfig(settings, folder));
    auto info = readProjectInfo(folder);
    EXPECT_EQ(info->sceneConfig.motionIntensity, 0.2);
    EXPECT_EQ(info->sceneConfig.cornerRadius, 12);
    EXPECT_EQ(info->sceneConfig.shadowBlur, 0.4);
    EXPECT_EQ(readText(folder + "/watermarks/used_watermarks/w1-logo.png"), "image");

    // A background the library no longer has fails the save after "project.json" was written.
    settings.cornerRadius = 30;
    settings.customBackgroundId = "gone";
    const SceneSaveStatus failed = manager.saveSceneConfig(settings, folder);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failedStep(), SceneSaveStatus::Step::background);
    EXPECT_EQ(failed.error().domain, "BackgroundManager");
    EXPECT_EQ(failed.error().message, "Background not found in system library");
    EXPECT_EQ(readProjectInfo(folder)->sceneConfig.cornerRadius, 30);
}

// A save that cannot write says at which step it stopped, with the system's reason: what came
// before that step is saved, nothing after it.
TEST_F(ProjectManagerTest, ASaveThatStopsTellsItsStep) {
    writeText(path("logo.png"), "logo");
    writeText(path("sky.png"), "sky");
    FixedLibrary watermarks;
    watermarks.entries = {{"w1", "logo.png", path("logo.png"), QString()}};
    FixedLibrary backgrounds;
    backgrounds.entries = {{"b1", "sky.png", path("sky.png"), QString()}};
    manager.setImageLibraries(&watermarks, &backgrounds);
    SceneConfig settings = SceneConfig::newProject();
    settings.cornerRadius = 21;
    settings.selectedCustomWatermarkId = "w1";
    settings.customBackgroundId = "b1";
    const struct {
        const char* name;
        QString locked; // in the project folder
        SceneSaveStatus::Step step;
        bool settingsSaved;
        bool watermarkCopied;
    } cases[] = {
        {"the project folder", "", SceneSaveStatus::Step::settings, false, false},
        {"the watermarks folder", "watermarks", SceneSaveStatus::Step::watermark, true, false},
        {"the used watermarks", "watermarks/used_watermarks", SceneSaveStatus::Step::watermark, true, false},
        {"the backgrounds folder", "backgrounds", SceneSaveStatus::Step::background, true, true},
    };
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = makeProject(path(QStringLiteral("Save-%1.qvrx").arg(++count)), "Save");
        QDir().mkpath(QDir(folder).filePath(c.locked));
        test::LockedFolder locked(QDir(folder).filePath(c.locked));
        if (!locked.isLocked())
            GTEST_SKIP() << "this file system cannot keep a folder's entries";
        const SceneSaveStatus saved = manager.saveSceneConfig(settings, folder);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.failedStep(), c.step);
        EXPECT_EQ(saved.error().systemReason, QString::fromLocal8Bit(std::strerror(locked.error())));
        EXPECT_EQ(readProjectInfo(folder)->sceneConfig.cornerRadius == 21, c.settingsSaved);
        EXPECT_EQ(QFileInfo::exists(folder + "/watermarks/used_watermarks/w1-logo.png"), c.watermarkCopied);
        EXPECT_FALSE(QFileInfo::exists(folder + "/backgrounds/used_backgrounds/b1-sky.png"));
    }
}

TEST_F(ProjectManagerTest, OpeningProjects) {
    const QString package = makeProject(path("Open.qvrx"), "Open");
    const auto opened = ProjectManager::openProject(package);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->directory, package);
    EXPECT_EQ(opened->info.recordingDate, fixedTime());
    EXPECT_EQ(opened->info.name, "Open");

    const auto missing = ProjectManager::openProject(path("Nowhere.qvrx"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, "ProjectManager");
    EXPECT_EQ(missing.error().code, int(ProjectOpenError::notFound));
    EXPECT_EQ(missing.error().message, "Project file does not exist");
    EXPECT_FALSE(QFileInfo::exists(path("Nowhere.qvrx")));

    const QString corrupt = path("Corrupt.qvrx");
    QDir().mkpath(corrupt);
    writeText(corrupt + "/project.json", R"({"recording_date": "2024-05-06T07:08:09Z", "name": "x"})");
    const auto unreadable = ProjectManager::openProject(corrupt);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code, int(ProjectOpenError::damaged));
    EXPECT_TRUE(unreadable.error().message.contains("scene_config")) << unreadable.error().message.toStdString();

    // The kinds the alert tells apart: a folder without a record, an old package that is no archive.
    QDir().mkpath(path("Empty.qvrx"));
    const auto empty = ProjectManager::openProject(path("Empty.qvrx"));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().domain, "ProjectManager");
    EXPECT_EQ(empty.error().code, int(ProjectOpenError::unreadable));
    writeText(path("NoArchive.qvrx"), "not a tar file");
    const auto noArchive = ProjectManager::openProject(path("NoArchive.qvrx"));
    ASSERT_FALSE(noArchive);
    EXPECT_EQ(noArchive.error().code, int(ProjectOpenError::notConverted));
    EXPECT_TRUE(QFileInfo(path("NoArchive.qvrx")).isFile());

    // An old single-file package opens as the folder it becomes.
    const QString content = makeProject(path("content"), "Old");
    const QString archive = path("Old.qvrx");
    ASSERT_EQ(QProcess::execute("/usr/bin/tar", {"cf", archive, "-C", content, "."}), 0);
    const auto migrated = ProjectManager::openProject(archive);
    ASSERT_TRUE(migrated) << migrated.error().message.toStdString();
    EXPECT_TRUE(QFileInfo(archive).isDir());
    EXPECT_EQ(migrated->info.name, "Old");
}

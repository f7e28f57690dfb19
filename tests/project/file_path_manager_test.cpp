#include "project/file_path_manager.h"
#include "project/file_operations.h"

#include "project_fixture.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cstring>

#include <sys/stat.h>

using namespace qv;
using qv::test::fixedTime;

namespace {

class FilePathManagerTest : public qv::test::ProjectStorageTest {};

bool isDirectory(const QString& path) {
    return QFileInfo(path).isDir();
}

} // namespace

TEST(FilePathManager, DefaultRootIsQuorvexInDocuments) {
    ProjectSettingsKeys::customRecordingDirectory.reset();
    const FilePathManager paths(fixedTime);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(paths.recordingRootDirectory(), documents + "/Quorvex");
    EXPECT_EQ(paths.packageURL("Recording"), documents + "/Quorvex/projects/Recording-2024-05-06-07-08-09.qvrx");
    EXPECT_EQ(FilePathManager::customWatermarksDirectory(),
              qEnvironmentVariable("XDG_DATA_HOME") + "/Quorvex/CustomWatermarks");
    EXPECT_EQ(FilePathManager::customBackgroundsDirectory(),
              qEnvironmentVariable("XDG_DATA_HOME") + "/Quorvex/CustomBackgrounds");
    ASSERT_TRUE(FilePathManager::ensureCustomBackgroundSubdirectories());
    EXPECT_TRUE(isDirectory(FilePathManager::customBackgroundsDirectory() + "/originals"));
    EXPECT_TRUE(isDirectory(FilePathManager::customBackgroundsDirectory() + "/thumbnails"));
}

TEST_F(FilePathManagerTest, ChosenRootAndResetToDefault) {
    const QString chosen = path("chosen");
    ASSERT_TRUE(paths.setCustomRecordingDirectory(chosen));
    EXPECT_EQ(paths.recordingRootDirectory(), chosen);
    EXPECT_TRUE(isDirectory(chosen + "/projects"));
    EXPECT_TRUE(ProjectSettingsKeys::defaultDirectoryConfigured.read());

    ASSERT_TRUE(paths.resetRecordingDirectoryToDefault());
    EXPECT_TRUE(paths.recordingRootDirectory().endsWith("/Documents/Quorvex"));
    EXPECT_FALSE(ProjectSettingsKeys::defaultDirectoryConfigured.read());
}

// Only the separators change; every other character, inner and trailing dots included, stays.
TEST(FilePathManager, SanitizedProjectName) {
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {"  Demo \n", "Demo"},
        {"a/b\\c:d", "a-b-c-d"},
        {"a//b", "a--b"},
        {"   ", "Recording"},
        {"", "Recording"},
        {"Q3/Review: final", "Q3-Review- final"},
        {"../../etc/passwd", "..-..-etc-passwd"},
        {"..", ".."},
        {".hidden", ".hidden"},
        {"Coming soon...", "Coming soon..."},
        {"v1..2", "v1..2"},
        {"x...y", "x...y"},
        {"tab\tinside", "tab\tinside"},
        {"Demo.qvrx", "Demo.qvrx"},
        {QString(300, 'a'), QString(300, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePathManager::sanitizedProjectName(c.input), c.expected) << c.input.toStdString();
}

// A name typed with the package extension is the name without it: every folder carries it anyway.
TEST(FilePathManager, TypedProjectNames) {
    const struct {
        QString entered;
        QString name;
    } cases[] = {
        {"  Demo \n", "Demo"},
        {"Demo.qvrx", "Demo"},
        {"Demo.QVRX", "Demo"},
        {"Demo .qvrx ", "Demo"},
        {"Demo.qvrx.qvrx", "Demo"},
        {"v1.2.qvrx", "v1.2"},
        {".qvrx", ""},
        {"Demo.qvrxx", "Demo.qvrxx"},
        {"Demo-qvrx", "Demo-qvrx"},
        {"Coming soon...", "Coming soon..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePathManager::typedProjectName(c.entered), c.name) << c.entered.toStdString();
}

// The folder carries the name as typed wherever a folder name can: a leading dot (which would
// hide it) and the length past what one folder name holds are all that change besides the
// separators; the cut falls between whole characters.
TEST(FilePathManager, PackageFolderNames) {
    const QString chinese = QString(120, QChar(0x5F55)); // 3 bytes each in UTF-8
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAC"); // 4 bytes, two UTF-16 units
    const QString accented = QString::fromUtf8("e\xCC\x81");  // "e" and a combining acute accent
    // What one folder name holds, less ".qvrx", a numbered suffix and the room of the file steps.
    const int room = FilePathManager::maxNameBytes - 5 - FilePathManager::numberedSuffixBytes -
                     FilePathManager::workNameBytes;
    const struct {
        QString name;
        QString folder;
    } cases[] = {
        {"Coming soon...", "Coming soon....qvrx"},
        {"v1..2", "v1..2.qvrx"},
        {".hidden", "-hidden.qvrx"},
        {"..", "--.qvrx"},
        {"...x", "---x.qvrx"},
        {"a.b", "a.b.qvrx"},
        {"a/b:c\\d", "a-b-c-d.qvrx"},
        {"Demo.qvrx", "Demo.qvrx"},
        {QString("nul") + QChar(0) + "inside", "nul-inside.qvrx"},
        {QString(199, 'a'), QString(199, 'a') + ".qvrx"},
        {QString(300, 'a'), QString(room, 'a') + ".qvrx"},
        {chinese, chinese.left(room / 3) + ".qvrx"},
        {QString(room - 3, 'a') + emoji, QString(room - 3, 'a') + ".qvrx"},
        {QString(room - 2, 'a') + accented, QString(room - 2, 'a') + ".qvrx"},
        {QString(room - 3, 'a') + accented, QString(room - 3, 'a') + accented + ".qvrx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        const QString folder = FilePathManager::packageFolderName(c.name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_LE(folder.toUtf8().size() + FilePathManager::numberedSuffixBytes + FilePathManager::workNameBytes,
                  FilePathManager::maxNameBytes);
        EXPECT_TRUE(FilePathManager::isPackageFolderOf(folder, c.name));
    }
}

TEST(FilePathManager, FoldersNamedAfterAName) {
    const struct {
        QString folder;
        QString name;
        bool isItsPackage;
    } cases[] = {
        {"Coming soon....qvrx", "Coming soon...", true},
        {"Coming soon..qvrx", "Coming soon...", false},
        {"-hidden.qvrx", ".hidden", true},
        {"a-b.qvrx", "a/b", true},
        {"a-b-2.qvrx", "a/b", true},
        {"a-b-17.qvrx", "a/b", true},
        {"a-b-1.qvrx", "a/b", false},
        {"a-b-02.qvrx", "a/b", false},
        {"a-b-2x.qvrx", "a/b", false},
        {"a-b-.qvrx", "a/b", false},
        {"Renamed.qvrx", "a/b", false},
        {"Demo.qvrx", "Demo.qvrx", true},
        {"Demo-2.qvrx", "Demo.qvrx", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePathManager::isPackageFolderOf(c.folder, c.name), c.isItsPackage)
            << c.folder.toStdString() << " / " << c.name.toStdString();
}

TEST_F(FilePathManagerTest, PackageLocationOfANewProject) {
    EXPECT_EQ(paths.packageURL("Recording"), projects() + "/Recording-2024-05-06-07-08-09.qvrx");
    EXPECT_EQ(paths.packageURL("a/b"), projects() + "/a-b-2024-05-06-07-08-09.qvrx");
    EXPECT_EQ(paths.packageURL(".x"), projects() + "/-x-2024-05-06-07-08-09.qvrx");
    // The time keeps its place in a name cut to what one folder name holds.
    const QString longest = QFileInfo(paths.packageURL(QString(300, 'a'))).fileName();
    EXPECT_TRUE(longest.endsWith("a-2024-05-06-07-08-09.qvrx"));
    EXPECT_EQ(longest.size() + FilePathManager::numberedSuffixBytes + FilePathManager::workNameBytes,
              FilePathManager::maxNameBytes);
    EXPECT_FALSE(QFileInfo::exists(projects()));
}

TEST_F(FilePathManagerTest, UniquePackageNames) {
    QDir().mkpath(path("one/Demo.qvrx"));
    QDir().mkpath(path("one/Demo-2.qvrx"));
    QDir().mkpath(path("two/Demo.QVRX"));
    const struct {
        QString location;
        std::optional<QString> excluding;
        QString expected;
    } cases[] = {
        {path("one/Demo.qvrx"), std::nullopt, path("one/Demo-3.qvrx")},
        {path("one/Demo.qvrx"), path("one/Demo.qvrx"), path("one/Demo.qvrx")},
        {path("one/Demo.qvrx"), path("one/Demo-2.qvrx"), path("one/Demo-2.qvrx")},
        {path("one/Free.qvrx"), std::nullopt, path("one/Free.qvrx")},
        {path("two/Demo.QVRX"), std::nullopt, path("two/Demo-2.qvrx")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePathManager::uniquePackageURL(c.location, c.excluding), c.expected) << c.location.toStdString();
}

// The units of the desktop's file managers: 10^9 bytes a GB, 1000 GB a TB, in the page and the warning.
TEST(FilePathManager, StorageSizesAndThreshold) {
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{0, "0.0 GB"},
                 {83'400'000'000, "83.4 GB"},
                 {1'500'000'000, "1.5 GB"},
                 {1'073'741'824, "1.1 GB"},
                 {999'900'000'000, "999.9 GB"},
                 {999'960'000'000, "1.0 TB"},
                 {1'000'000'000'000, "1.0 TB"},
                 {1'500'000'000'000, "1.5 TB"},
                 {1'099'511'627'776, "1.1 TB"}};
    for (const auto& c : sizes)
        EXPECT_EQ(FilePathManager::formatStorageSize(c.bytes), c.text) << c.bytes;

    const qint64 twentyGB = 20'000'000'000;
    const StorageCheckResult exact = StorageCheckResult::measure(twentyGB, 20.0);
    EXPECT_TRUE(exact.isSufficient);
    EXPECT_DOUBLE_EQ(exact.availableGB, 20.0);
    EXPECT_DOUBLE_EQ(exact.requiredGB, 20.0);
    EXPECT_FALSE(StorageCheckResult::measure(twentyGB - 1, 20.0).isSufficient);
}

TEST_F(FilePathManagerTest, StorageCheckMeasuresTheNearestExistingFolderBeforeTheFirstRecording) {
    ProjectSettingsKeys::customRecordingDirectory.write(path("not/yet/made"));
    const auto result = paths.checkStorageSpace(0.0);
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_GT(result->availableBytes, 0);
    EXPECT_TRUE(result->isSufficient);
    EXPECT_FALSE(QFileInfo::exists(path("not")));
}

TEST_F(FilePathManagerTest, SaveMovesThePackageToItsSanitizedName) {
    const QString first = makeProject(projects() + "/Recording-2024-05-06-07-08-09.qvrx", "Recording-2024-05-06-07-08-09");
    const auto saved = paths.finalizeProjectPackage(first, std::nullopt, QString("Q3/Review: final"));
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    EXPECT_EQ(saved->location, projects() + "/Q3-Review- final.qvrx");
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(readProjectInfo(saved->location)->name, "Q3/Review: final");

    // Another project asking for the same name gets the next free one; the first stays.
    const QString second = makeProject(projects() + "/Recording-2.qvrx", "x");
    const auto other = paths.finalizeProjectPackage(second, std::nullopt, QString("Q3/Review: final"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->location, projects() + "/Q3-Review- final-2.qvrx");
    EXPECT_EQ(readProjectInfo(saved->location)->name, "Q3/Review: final");
    EXPECT_EQ(readProjectInfo(saved->location)->recordingDate, readProjectInfo(other->location)->recordingDate);

    // Saving again under the same name moves nothing.
    const auto again = paths.finalizeProjectPackage(saved->location, std::nullopt, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->location, saved->location);
}

TEST_F(FilePathManagerTest, RenamingAnOpenedPackageNeverReplacesAnotherProject) {
    const QString demo = makeProject(path("library/Demo.qvrx"), "Demo");
    const QString other = makeProject(path("library/Other.qvrx"), "Other");
    writeText(other + "/marker", "other");

    const auto renamed = paths.finalizeProjectPackage(demo, demo, QString("Other"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->location, path("library/Other-2.qvrx"));
    EXPECT_EQ(readText(other + "/marker"), "other");
    EXPECT_EQ(readProjectInfo(renamed->location)->name, "Other");
    EXPECT_FALSE(QFileInfo::exists(demo));
}

TEST_F(FilePathManagerTest, AWorkingFolderReplacesItsOwnPackageOnlyOnceInPlace) {
    const QString package = makeProject(path("library/Demo.qvrx"), "Demo");
    writeText(package + "/old", "old");
    const QString working = makeProject(path("work/session"), "Demo");
    writeText(working + "/new", "new");

    const auto saved = paths.finalizeProjectPackage(working, package, std::nullopt);
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    EXPECT_EQ(saved->location, package);
    EXPECT_EQ(readText(package + "/new"), "new");
    EXPECT_FALSE(QFileInfo::exists(package + "/old"));
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_EQ(QDir(path("library")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Demo.qvrx"});
}

TEST_F(FilePathManagerTest, UnreadableProjectFileFallsBackToTheFolderName) {
    const QString folder = path("loose/Holiday.qvrx");
    QDir().mkpath(folder);
    writeText(folder + "/project.json", "{broken");
    const auto saved = paths.finalizeProjectPackage(folder, std::nullopt, std::nullopt);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->location, projects() + "/Holiday.qvrx");
    EXPECT_EQ(readText(saved->location + "/project.json"), "{broken");
}

TEST_F(FilePathManagerTest, MoveAcrossFileSystemsCopiesThenRemoves) {
    struct stat shm {}, here {};
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/quorvex-test-XXXXXX"));
    if (!elsewhere.isValid() || ::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(path("")).constData(), &here) != 0 ||
        shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";

    const QString project = makeProject(elsewhere.filePath("Trip.qvrx"), "Trip");
    QDir().mkpath(project + "/cursors");
    writeText(project + "/cursors/arrow.png", "png");
    QFile::link("cursors/arrow.png", project + "/link");

    const auto saved = paths.finalizeProjectPackage(project, std::nullopt, std::nullopt);
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    EXPECT_EQ(saved->location, projects() + "/Trip.qvrx");
    EXPECT_EQ(readText(saved->location + "/cursors/arrow.png"), "png");
    EXPECT_EQ(QFileInfo(saved->location + "/link").symLinkTarget(), saved->location + "/cursors/arrow.png");
    EXPECT_EQ(readProjectInfo(saved->location)->name, "Trip");
    EXPECT_FALSE(QFileInfo::exists(project));
    EXPECT_EQ(QDir(projects()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Trip.qvrx"});

    // A target that already exists is never replaced.
    const QString again = makeProject(elsewhere.filePath("Again"), "Again");
    QDir().mkpath(projects() + "/Taken");
    EXPECT_FALSE(moveItem(again, projects() + "/Taken"));
    EXPECT_TRUE(QFileInfo::exists(again + "/project.json"));
}

// Where a save would put a package, asked before it runs: beside the opened file, else in
// "projects"; numbered where another item has the place, but never for the project's own folder
// or the package it was opened from.
TEST_F(FilePathManagerTest, PlannedPackageLocations) {
    const QString taken = makeProject(projects() + "/Taken.qvrx", "Taken");
    const QString recording = makeProject(projects() + "/Recording-2024-05-06-07-08-09.qvrx", "Recording-2024-05-06-07-08-09");
    const QString opened = makeProject(path("library/Demo.qvrx"), "Demo");
    const QString working = makeProject(path("work/session"), "Demo");
    makeProject(path("library/Taken.qvrx"), "Taken");
    const struct {
        const char* name;
        QString projectDirectory;
        std::optional<QString> originalFile;
        QString projectName;
        QString expected;
    } cases[] = {
        {"a free name", recording, std::nullopt, "Free", projects() + "/Free.qvrx"},
        {"a taken name", recording, std::nullopt, "Taken", projects() + "/Taken-2.qvrx"},
        {"its own name", recording, std::nullopt, "Recording-2024-05-06-07-08-09", recording},
        {"the name of a folder that cannot hold it", recording, std::nullopt, "a/b", projects() + "/a-b.qvrx"},
        {"beside the opened package", opened, opened, "Taken", path("library/Taken-2.qvrx")},
        {"the opened package itself", opened, opened, "Demo", opened},
        {"a working folder in place of its package", working, opened, "Demo", opened},
        {"an opened file that is gone", recording, path("gone/Old.qvrx"), "Taken", projects() + "/Taken-2.qvrx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths.plannedPackageLocation(c.projectDirectory, c.originalFile, c.projectName), c.expected) << c.name;
    EXPECT_TRUE(QFileInfo::exists(taken + "/project.json"));
    EXPECT_FALSE(QFileInfo::exists(projects() + "/Free.qvrx"));
}

// A folder that cannot be moved stays where it is with its name written, and the error names
// the place it was to go and the system's reason: a locked folder beside it, or a "projects"
// folder that cannot be made.
TEST_F(FilePathManagerTest, AFolderThatCannotMoveStaysAndTheErrorNamesItsPlace) {
    const QString recording = makeProject(projects() + "/Recording-2024-05-06-07-08-09.qvrx", "Recording-2024-05-06-07-08-09");
    {
        test::LockedFolder locked(projects());
        if (!locked.isLocked())
            GTEST_SKIP() << "this file system cannot keep a folder's entries";
        const auto saved = paths.finalizeProjectPackage(recording, std::nullopt, QString("Renamed"));
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().path, projects() + "/Renamed.qvrx");
        EXPECT_EQ(saved.error().systemReason, QString::fromLocal8Bit(std::strerror(locked.error())));
    }
    EXPECT_TRUE(QFileInfo::exists(recording + "/project.json"));
    EXPECT_EQ(readProjectInfo(recording)->name, "Renamed");

    const QString elsewhere = makeProject(path("elsewhere/Trip.qvrx"), "Trip");
    ASSERT_TRUE(QDir(projects()).removeRecursively());
    test::LockedFolder locked(root);
    const auto saved = paths.finalizeProjectPackage(elsewhere, std::nullopt, std::nullopt);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().path, projects() + "/Trip.qvrx");
    EXPECT_EQ(saved.error().systemReason, QString::fromLocal8Bit(std::strerror(locked.error())));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/project.json"));
}

// A package whole in its new place is saved, even where what it was before cannot be removed:
// the folder it left on another disk, or the package it replaced. Where that lies is told.
TEST_F(FilePathManagerTest, APackageInPlaceIsSavedAndWhatItLeftIsTold) {
    const QString package = makeProject(path("library/Demo.qvrx"), "Demo");
    QDir().mkpath(package + "/stuck");
    writeText(package + "/stuck/file", "old");
    const QString working = makeProject(path("work/session"), "Demo");
    writeText(working + "/new", "new");
    const QString aside = path("library/Demo.qvrx.old");
    {
        test::LockedFolder stuck(package + "/stuck");
        if (!stuck.isLocked())
            GTEST_SKIP() << "this file system cannot keep a folder's entries";
        const auto unlock = qScopeGuard([&] { test::LockedFolder(aside + "/stuck").unlock(); });
        const auto saved = paths.finalizeProjectPackage(working, package, std::nullopt);
        ASSERT_TRUE(saved) << saved.error().message.toStdString();
        EXPECT_EQ(saved->location, package);
        EXPECT_EQ(readText(package + "/new"), "new");
        ASSERT_TRUE(saved->leftOver);
        EXPECT_EQ(saved->leftOver->path, aside);
        EXPECT_EQ(saved->leftOver->systemReason, QString::fromLocal8Bit(std::strerror(stuck.error())));
        EXPECT_EQ(readText(aside + "/stuck/file"), "old");
    }

    struct stat shm {}, here {};
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/quorvex-test-XXXXXX"));
    if (!otherDisk.isValid() || ::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(path("")).constData(), &here) != 0 ||
        shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QString trip = makeProject(otherDisk.filePath("Trip.qvrx"), "Trip");
    test::LockedFolder locked(otherDisk.path());
    if (!locked.isLocked())
        GTEST_SKIP() << "/dev/shm cannot keep a folder's entries";
    const auto moved = paths.finalizeProjectPackage(trip, std::nullopt, std::nullopt);
    ASSERT_TRUE(moved) << moved.error().message.toStdString();
    EXPECT_EQ(moved->location, projects() + "/Trip.qvrx");
    EXPECT_EQ(readProjectInfo(moved->location)->name, "Trip");
    ASSERT_TRUE(moved->leftOver);
    EXPECT_EQ(moved->leftOver->path, trip);
    EXPECT_EQ(moved->leftOver->systemReason, QString::fromLocal8Bit(std::strerror(locked.error())));
    EXPECT_TRUE(QFileInfo::exists(trip + "/project.json"));
}

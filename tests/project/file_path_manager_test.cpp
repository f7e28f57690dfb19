#include "project/file_path_manager.h"
#include "project/file_operations.h"

#include "project_fixture.h"

#include <QFileInfo>
#include <QStandardPaths>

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

TEST(FilePathManager, SanitizedProjectName) {
    const QString longChinese = QString(100, QChar(0x5F55)); // 3 bytes each in UTF-8
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAC");  // 4 bytes, two UTF-16 units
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
        {"../../etc/passwd", "--etc-passwd"},
        {"..", "Recording"},
        {".hidden", "hidden"},
        {"x...y", "x.y"},
        {QString("a\x01" "b\x7F" "c"), "abc"},
        {"tab\tinside", "tabinside"},
        {"Demo.qvrx", "Demo.qvrx"},
        {QString(300, 'a'), QString(150, 'a')},
        {longChinese, longChinese.left(50)},
        {QString(149, 'a') + emoji, QString(149, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePathManager::sanitizedProjectName(c.input), c.expected) << c.input.toStdString();
}

TEST_F(FilePathManagerTest, PackageLocationOfANewProject) {
    EXPECT_EQ(paths.packageURL("Recording"), projects() + "/Recording-2024-05-06-07-08-09.qvrx");
    EXPECT_EQ(paths.packageURL("a/b"), projects() + "/a-b-2024-05-06-07-08-09.qvrx");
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
    EXPECT_EQ(*saved, projects() + "/Q3-Review- final.qvrx");
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(readProjectInfo(*saved)->name, "Q3/Review: final");

    // Another project asking for the same name gets the next free one; the first stays.
    const QString second = makeProject(projects() + "/Recording-2.qvrx", "x");
    const auto other = paths.finalizeProjectPackage(second, std::nullopt, QString("Q3/Review: final"));
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, projects() + "/Q3-Review- final-2.qvrx");
    EXPECT_EQ(readProjectInfo(*saved)->name, "Q3/Review: final");
    EXPECT_EQ(readProjectInfo(*saved)->recordingDate, readProjectInfo(*other)->recordingDate);

    // Saving again under the same name moves nothing.
    const auto again = paths.finalizeProjectPackage(*saved, std::nullopt, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *saved);
}

TEST_F(FilePathManagerTest, RenamingAnOpenedPackageNeverReplacesAnotherProject) {
    const QString demo = makeProject(path("library/Demo.qvrx"), "Demo");
    const QString other = makeProject(path("library/Other.qvrx"), "Other");
    writeText(other + "/marker", "other");

    const auto renamed = paths.finalizeProjectPackage(demo, demo, QString("Other"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(*renamed, path("library/Other-2.qvrx"));
    EXPECT_EQ(readText(other + "/marker"), "other");
    EXPECT_EQ(readProjectInfo(*renamed)->name, "Other");
    EXPECT_FALSE(QFileInfo::exists(demo));
}

TEST_F(FilePathManagerTest, AWorkingFolderReplacesItsOwnPackageOnlyOnceInPlace) {
    const QString package = makeProject(path("library/Demo.qvrx"), "Demo");
    writeText(package + "/old", "old");
    const QString working = makeProject(path("work/session"), "Demo");
    writeText(working + "/new", "new");

    const auto saved = paths.finalizeProjectPackage(working, package, std::nullopt);
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    EXPECT_EQ(*saved, package);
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
    EXPECT_EQ(*saved, projects() + "/Holiday.qvrx");
    EXPECT_EQ(readText(*saved + "/project.json"), "{broken");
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
    EXPECT_EQ(*saved, projects() + "/Trip.qvrx");
    EXPECT_EQ(readText(*saved + "/cursors/arrow.png"), "png");
    EXPECT_EQ(QFileInfo(*saved + "/link").symLinkTarget(), *saved + "/cursors/arrow.png");
    EXPECT_EQ(readProjectInfo(*saved)->name, "Trip");
    EXPECT_FALSE(QFileInfo::exists(project));
    EXPECT_EQ(QDir(projects()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Trip.qvrx"});

    // A target that already exists is never replaced.
    const QString again = makeProject(elsewhere.filePath("Again"), "Again");
    QDir().mkpath(projects() + "/Taken");
    EXPECT_FALSE(moveItem(again, projects() + "/Taken"));
    EXPECT_TRUE(QFileInfo::exists(again + "/project.json"));
}

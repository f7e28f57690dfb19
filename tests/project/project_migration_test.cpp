#include "project/project_migration.h"

#include "log_capture.h"
#include "project_fixture.h"

#include <QFileInfo>
#include <QProcess>

using namespace qv;

namespace {

class ProjectMigrationTest : public qv::test::ProjectStorageTest {
protected:
    // An old package: a tar file of a project folder's content.
    QString makeArchive(const QString& name) {
        const QString content = makeProject(path("content-" + name), "Old");
        writeText(content + "/recorded_output_mouse.json", "[]");
        const QString archive = path(name);
        EXPECT_EQ(QProcess::execute("/usr/bin/tar", {"cf", archive, "-C", content, "."}), 0);
        return archive;
    }

    QStringList entries() const {
        return QDir(path("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(ProjectMigrationTest, MissingLocationFailsAndCreatesNothing) {
    const QStringList before = entries();
    const auto result = ensureProjectDirectory(path("Gone.qvrx"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, "ProjectManager");
    EXPECT_EQ(result.error().code, 1);
    EXPECT_EQ(result.error().message, "Project file does not exist");
    EXPECT_EQ(entries(), before);
}

TEST_F(ProjectMigrationTest, AFolderIsReturnedUntouched) {
    QDir().mkpath(path("Any.qvrx/inner"));
    EXPECT_EQ(ensureProjectDirectory(path("Any.qvrx")).value(), path("Any.qvrx"));
    EXPECT_TRUE(QFileInfo(path("Any.qvrx/inner")).isDir());
}

TEST_F(ProjectMigrationTest, OldPackageBecomesAFolderOfTheSameName) {
    const QString archive = makeArchive("Demo.qvrx");
    // Working folders left by earlier failures are not reused.
    QDir().mkpath(path("Demo-migrating"));
    QDir().mkpath(path("Demo-migrating-2"));

    const auto folder = ensureProjectDirectory(archive);
    ASSERT_TRUE(folder) << folder.error().message.toStdString();
    EXPECT_EQ(*folder, archive);
    EXPECT_TRUE(QFileInfo(archive).isDir());
    EXPECT_EQ(readProjectInfo(archive)->name, "Old");
    EXPECT_EQ(readText(archive + "/recorded_output_mouse.json"), "[]");
    EXPECT_FALSE(QFileInfo::exists(path("Demo-migrating-3")));
    EXPECT_EQ(QDir(path("")).entryList({"Demo*"}, QDir::AllEntries),
              (QStringList{"Demo-migrating", "Demo-migrating-2", "Demo.qvrx"}));
}

TEST_F(ProjectMigrationTest, FailedExtractionLeavesTheArchiveAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const QString& archive)> make;
    };
    const Case cases[] = {
        {"not a tar file", [](const QString& archive) { writeText(archive, QByteArray(2048, 'x')); }},
        {"member with ..",
         [this](const QString& archive) {
             const QString content = makeProject(path("evil/inside"), "Evil");
             writeText(path("evil/x"), "outside");
             // -P keeps "../x" as it is, the way a hostile archive would hold it.
             ASSERT_EQ(QProcess::execute("/usr/bin/tar", {"cf", archive, "-P", "-C", content, "project.json", "../x"}), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = path(QString("Bad %1.qvrx").arg(c.name));
        c.make(archive);
        const QByteArray before = readText(archive);

        test::LogCapture log;
        const auto result = ensureProjectDirectory(archive);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain, "ProjectManager");
        EXPECT_EQ(result.error().message, "Failed to extract TAR file");
        EXPECT_TRUE(log.lines().filter(QRegularExpression(R"(^ERROR TAR extraction failed in \d+\.\d\dms$)")).size() == 1)
            << log.lines().join('\n').toStdString();
        EXPECT_TRUE(QFileInfo(archive).isFile());
        EXPECT_EQ(readText(archive), before);
    }
    // Nothing escaped the working folder.
    EXPECT_FALSE(QFileInfo::exists(path("x")));
}

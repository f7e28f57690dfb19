#include "project/project_deletion.h"
#include "base/logging.h"
#include "project/project_logger.h"

#include "project_fixture.h"

#include "support/test_support.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QMutex>

#include <algorithm>
#include <cstring>

#include <unistd.h>

using namespace qv;

namespace {

class ProjectDeletionTest : public qv::test::ProjectStorageTest {};

struct Step {
    double fraction;
    QString text;
    bool operator==(const Step&) const = default;
};

// Collects the reports, which arrive on the deletion's worker thread.
class ProgressLog {
public:
    DeletionProgress callback() {
        return [this](double fraction, const QString& text) {
            QMutexLocker lock(&m_mutex);
            m_steps.append({fraction, text});
        };
    }
    QList<Step> steps() {
        QMutexLocker lock(&m_mutex);
        return m_steps;
    }

private:
    QMutex m_mutex;
    QList<Step> m_steps;
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.fraction << " " << step.text.toStdString();
}

Status finish(QFuture<Status> future) {
    future.waitForFinished();
    return future.result();
}

const QList<Step> removingSteps{{0.05, "preparing_deletion"},          {0.2, "cleanup_logger"},
                                {0.45, "deleting_working_directory"}, {0.6, "deleting_working_directory"},
                                {0.95, "cleanup_and_close"},           {1.0, "deletion_completed"}};

// Every file of a project, by its path inside the folder, with its content.
QMap<QString, QByteArray> contentOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile in(file);
        files.insert(QDir(folder).relativeFilePath(file), in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("?"));
    }
    return files;
}

// The hidden folders a deletion left beside the project.
QStringList hiddenSiblings(const QString& folder) {
    const QFileInfo project(folder);
    return project.dir().entryList({"." + project.fileName() + "*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST_F(ProjectDeletionTest, ReportsEveryStepInOrder) {
    const struct {
        const char* name;
        bool folderExists;
        bool deleteWorkingDirectory;
        bool folderRemains;
        QList<Step> steps;
    } cases[] = {
        {"removing", true, true, false, removingSteps},
        {"keeping", true, false, true, QList<Step>(removingSteps).mid(0, 2) + removingSteps.mid(3)},
        {"already gone", false, true, false, QList<Step>(removingSteps).mid(0, 2) + removingSteps.mid(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString("%1.qvrx").arg(c.name));
        ProjectLogHandle log; // an open log that the deletion closes
        if (c.folderExists) {
            makeProject(folder, "Doomed");
            log = ProjectLogger::shared().logger(folder);
            QDir().mkpath(folder + "/cursors");
        }
        ProgressLog progress;
        EXPECT_TRUE(finish(deleteProject(folder, c.deleteWorkingDirectory, progress.callback())));
        EXPECT_EQ(progress.steps(), c.steps);
        EXPECT_EQ(QFileInfo::exists(folder), c.folderRemains);
    }
}

TEST_F(ProjectDeletionTest, WorksWithoutACallback) {
    const QString folder = makeProject(path("Quiet.qvrx"), "Quiet");
    EXPECT_TRUE(finish(deleteProject(folder, true)));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ProjectDeletionTest, CancelDuringTheWaitRemovesNothing) {
    const QString folder = makeProject(path("Kept.qvrx"), "Kept");
    ProgressLog progress;
    QFuture<Status> future = deleteProject(folder, true, progress.callback());
    future.cancel();
    future.waitForFinished();
    EXPECT_TRUE(future.isCanceled());
    EXPECT_TRUE(QFileInfo::exists(folder + "/project.json"));
    for (const Step& step : progress.steps())
        EXPECT_EQ(step.text, "preparing_deletion");
}

// A link inside the project goes as a link: what it points to, outside, stays whole.
TEST_F(ProjectDeletionTest, LinksAreRemovedNotFollowed) {
    const QString outside = path("Outside");
    QDir().mkpath(outside + "/kept");
    writeText(outside + "/kept/file", "x");
    const QString folder = makeProject(path("Linked.qvrx"), "Linked");
    QDir().mkpath(folder + "/inner");
    ASSERT_TRUE(QFile::link(outside, folder + "/inner/to-outside"));
    ASSERT_TRUE(QFile::link(outside + "/kept/file", folder + "/to-file"));
    ASSERT_TRUE(finish(deleteProject(folder, true)));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(outside + "/kept/file"));
}


// A folder that cannot leave its place is not touched at all: its cursor images and its log stay
// with it, and the error says that it was kept, where, and the system's words for the cause.
TEST_F(ProjectDeletionTest, AProjectThatCannotBeMovedAsideIsKeptWhole) {
    struct Case {
        const char* name;
        bool lockProjectItself; // else its parent folder
    };
    QList<Case> cases{{"its folder takes no new entries", false}};
    // An immutable project folder cannot be renamed; a read-only one can, so only as root.
    if (::geteuid() == 0)
        cases.append({"the project folder itself is immutable", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString parent = path(QString("parent of %1").arg(c.name));
        const QString folder = makeProject(parent + "/Kept.qvrx", "Kept");
        QDir().mkpath(folder + "/cursors");
        for (int i = 0; i < 17; ++i)
            writeText(folder + QString("/cursors/cursor-%1.png").arg(i), QByteArray::number(i));
        writeText(folder + "/cursors.json", "[]");
        ProjectLogHandle log = ProjectLogger::shared().logger(folder);
        QV_LOG_INFO("a line for the project's log");
        const QMap<QString, QByteArray> before = contentOf(folder);
        ASSERT_TRUE(before.contains("cursors/cursor-16.png"));
        ASSERT_TRUE(std::any_of(before.keyBegin(), before.keyEnd(), [](const QString& f) { return f.startsWith("log/"); }));

        test::LockedFolder locked(c.lockProjectItself ? folder : parent);
        if (!locked.isLocked())
            GTEST_SKIP() << "this file system cannot keep a folder's entries";
        ProgressLog progress;
        const Status deleted = finish(deleteProject(folder, true, progress.callback()));
        locked.unlock();

        ASSERT_FALSE(deleted);
        EXPECT_EQ(deleted.error().domain, ProjectDeletionError::domain);
        EXPECT_EQ(deleted.error().code, ProjectDeletionError::kept);
        EXPECT_FALSE(ProjectDeletionError::leftItsPlace(deleted.error()));
        EXPECT_EQ(deleted.error().path, folder);
        EXPECT_EQ(deleted.error().systemReason, QString::fromLocal8Bit(std::strerror(locked.error())));
        EXPECT_TRUE(deleted.error().message.contains(folder)) << deleted.error().message.toStdString();
        EXPECT_EQ(progress.steps(), removingSteps.mid(0, 3));
        // The log's last lines were written as it closed; every file is there, the rest unchanged.
        const QMap<QString, QByteArray> after = contentOf(folder);
        EXPECT_EQ(after.keys(), before.keys());
        for (auto file = before.cbegin(); file != before.cend(); ++file)
            if (!file.key().startsWith("log/"))
                EXPECT_EQ(after.value(file.key()), file.value()) << file.key().toStdString();
        EXPECT_TRUE(hiddenSiblings(folder).isEmpty()) << hiddenSiblings(folder).join(", ").toStdString();
    }
}

// Once the project has left its place, a removal that stops half-way leaves the rest in the
// hidden folder the error names, with the system's own words for the cause.
TEST_F(ProjectDeletionTest, ARemovalThatStopsHalfWayNamesWhereTheRestLies) {
    const QString folder = makeProject(path("Locked.qvrx"), "Locked");
    QDir().mkpath(folder + "/inner");
    writeText(folder + "/inner/file", "x");
    test::LockedFolder locked(folder + "/inner");
    if (!locked.isLocked())
        GTEST_SKIP() << "this file system cannot keep a folder's entries";
    ProgressLog progress;
    const Status deleted = finish(deleteProject(folder, true, progress.callback()));
    const QStringList hidden = hiddenSiblings(folder);
    const QString rest = deleted ? QString() : deleted.error().path;
    // The lock moved with its folder: unlock it where it now is.
    if (!rest.isEmpty())
        test::LockedFolder(rest + "/inner").unlock();
    locked.unlock();
    ASSERT_FALSE(deleted);
    EXPECT_EQ(progress.steps(), removingSteps.mid(0, 3));
    EXPECT_TRUE(ProjectDeletionError::leftItsPlace(deleted.error()));
    EXPECT_EQ(deleted.error().systemReason, QString::fromLocal8Bit(std::strerror(locked.error())));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(hidden, QStringList{".Locked.qvrx.deleting"});
    EXPECT_EQ(rest, path(".Locked.qvrx.deleting"));
    EXPECT_TRUE(deleted.error().message.contains(rest)) << deleted.error().message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(rest + "/inner/file"));
}

// The rest of an earlier deletion beside the project is no one's to remove but its own.
TEST_F(ProjectDeletionTest, AnEarlierRestBesideTheProjectIsLeftAlone) {
    const QString folder = makeProject(path("Again.qvrx"), "Again");
    const QString earlier = path(".Again.qvrx.deleting");
    QDir().mkpath(earlier);
    writeText(earlier + "/left", "x");
    ASSERT_TRUE(finish(deleteProject(folder, true)));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(hiddenSiblings(folder), QStringList{".Again.qvrx.deleting"});
    EXPECT_EQ(readText(earlier + "/left"), "x");
}

#include "project/project_deletion.h"
#include "project/project_logger.h"

#include "project_fixture.h"

#include "support/test_support.h"

#include <QFileInfo>
#include <QMutex>

#include <cstring>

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

// The error names the first item that stayed, with the system's own words for the cause.
TEST_F(ProjectDeletionTest, AFolderThatCannotBeRemovedIsTheError) {
    const QString folder = makeProject(path("Locked.qvrx"), "Locked");
    QDir().mkpath(folder + "/inner");
    writeText(folder + "/inner/file", "x");
    test::LockedFolder locked(folder + "/inner");
    if (!locked.isLocked())
        GTEST_SKIP() << "this file system cannot keep a folder's entries";
    ProgressLog progress;
    const Status deleted = finish(deleteProject(folder, true, progress.callback()));
    locked.unlock();
    ASSERT_FALSE(deleted);
    EXPECT_EQ(progress.steps(), removingSteps.mid(0, 3));
    EXPECT_EQ(deleted.error().code, locked.error());
    EXPECT_EQ(deleted.error().systemReason, QString::fromLocal8Bit(std::strerror(locked.error())));
    EXPECT_TRUE(deleted.error().message.contains(folder + "/inner/file")) << deleted.error().message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/inner/file"));
}

#include "project/project_info.h"
#include "project/project_logger.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv;

namespace {

QString makeProject(const QTemporaryDir& root, const QString& name, const QDateTime& date) {
    const QString folder = root.filePath(name);
    QDir().mkpath(folder);
    EXPECT_TRUE(writeProjectInfo(folder, makeNewProjectInfo(name, date)).ok());
    return folder;
}

QString logText(const QString& projectFolder) {
    QString text;
    const QDir log(QDir(projectFolder).filePath("log"));
    for (const QString& name : log.entryList({"*.log"}, QDir::Files)) {
        QFile file(log.filePath(name));
        file.open(QIODevice::ReadOnly);
        text += QString::fromUtf8(file.readAll());
    }
    return text;
}

const QDateTime march14 = QDateTime::fromSecsSinceEpoch(1741944413, Qt::UTC);

} // namespace

TEST(ProjectLogger, OneLoggerPerProjectFolder) {
    QTemporaryDir root;
    const QString a = makeProject(root, "A.qvrx", march14);
    const QString other = makeProject(root, "B.qvrx", march14.addSecs(1));
    auto& loggers = ProjectLogger::shared();
    EXPECT_EQ(loggers.logger(a), loggers.logger(a));
    EXPECT_EQ(loggers.logger(a), loggers.logger(a + "/"));
    EXPECT_NE(loggers.logger(a), loggers.logger(other));

    const ProjectLogHandle first = loggers.logger(a);
    loggers.closeLogger(a);
    EXPECT_NE(loggers.logger(a), first);
}

// A copy of a project keeps its recording date, and is another project all the same: it logs
// into its own folder, and deleting it (which closes its log) leaves the original's log open.
TEST(ProjectLogger, ACopyOfAProjectKeepsItsOwnLog) {
    QTemporaryDir root;
    const QString original = makeProject(root, "Demo.qvrx", march14.addSecs(300));
    const QString copy = root.filePath("Copy of demo.qvrx");
    ASSERT_EQ(QProcess::execute("cp", {"-a", original, copy}), 0);
    auto& loggers = ProjectLogger::shared();
    const ProjectLogHandle originalLog = loggers.logger(original);
    const ProjectLogHandle copyLog = loggers.logger(copy);
    EXPECT_NE(originalLog, copyLog);
    QV_LOG_INFO("both open");
    loggers.closeLogger(copy);
    QV_LOG_INFO("the copy deleted");
    loggers.closeLogger(original);

    EXPECT_TRUE(logText(copy).contains("both open"));
    EXPECT_FALSE(logText(copy).contains("the copy deleted"));
    EXPECT_TRUE(logText(original).contains("the copy deleted"));
}

TEST(ProjectLogger, ProjectLogReceivesEveryMessageWhileAttached) {
    QTemporaryDir root;
    const QString folder = makeProject(root, "Log.qvrx", march14.addSecs(100));
    const ProjectLogHandle log = ProjectLogger::shared().logger(folder);
    QV_LOG_WARNING("recording started");
    QV_LOG_DEBUG("dropped");
    ProjectLogger::shared().closeLogger(folder);
    QV_LOG_INFO("after close");

    const QString text = logText(folder);
    EXPECT_TRUE(text.contains("] [WARNING] recording started\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("dropped"));
    EXPECT_FALSE(text.contains("after close"));
}

// Every window or recording of a project holds its log; the file closes with the last of them,
// so a process that goes through many projects keeps none of the closed ones open.
TEST(ProjectLogger, TheLogFileClosesWithItsLastUser) {
    QTemporaryDir root;
    auto& loggers = ProjectLogger::shared();
    for (int project = 0; project < 4; ++project) {
        const QString folder = makeProject(root, QStringLiteral("Log %1.qvrx").arg(project), march14.addSecs(400 + project));
        const QString log = QDir(folder).filePath("log");
        ASSERT_EQ(test::openFilesUnder(log), 0);
        ProjectLogHandle recording = loggers.logger(folder);
        ProjectLogHandle editor = loggers.logger(folder);
        ProjectLogHandle scene = loggers.logger(folder);
        EXPECT_EQ(test::openFilesUnder(log), 1) << "one file, however many users";
        recording.reset();
        editor.reset();
        QV_LOG_INFO("while the scene lives");
        EXPECT_EQ(test::openFilesUnder(log), 1);
        scene.reset();
        EXPECT_EQ(test::openFilesUnder(log), 0);
        QV_LOG_INFO("after the last user");
        EXPECT_TRUE(logText(folder).contains("while the scene lives"));
        EXPECT_FALSE(logText(folder).contains("after the last user"));

        // Opened again later, it writes on where it left off.
        const ProjectLogHandle reopened = loggers.logger(folder);
        EXPECT_EQ(test::openFilesUnder(log), 1);
        QV_LOG_INFO("opened again");
        EXPECT_TRUE(logText(folder).contains("opened again"));
    }
    // Deleting a project closes its log even while a window still holds it.
    const QString deleted = makeProject(root, "Deleted.qvrx", march14.addSecs(500));
    const ProjectLogHandle held = loggers.logger(deleted);
    EXPECT_EQ(test::openFilesUnder(QDir(deleted).filePath("log")), 1);
    loggers.closeLogger(deleted);
    EXPECT_EQ(test::openFilesUnder(QDir(deleted).filePath("log")), 0);
    EXPECT_NE(loggers.logger(deleted), held);
}

TEST(ProjectLogger, UnreadableProjectGetsOneLoggerNotOnePerCall) {
    QTemporaryDir root;
    const QString folder = root.filePath("Broken.qvrx");
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath("project.json"));
    file.open(QIODevice::WriteOnly);
    file.write("{ broken");
    file.close();

    auto& loggers = ProjectLogger::shared();
    const ProjectLogHandle log = loggers.logger(folder);
    EXPECT_EQ(loggers.logger(folder), log);
    QV_LOG_INFO("once only");
    EXPECT_EQ(logText(folder).count("once only"), 1);
    loggers.closeLogger(folder);
    EXPECT_TRUE(QDir(QDir(folder).filePath("log")).exists());
}

TEST(ProjectLogger, LogThatCannotBeOpenedDropsMessagesAndLoggingGoesOn) {
    QTemporaryDir root;
    const QString folder = makeProject(root, "NoLog.qvrx", march14.addSecs(200));
    QFile inTheWay(QDir(folder).filePath("log")); // a file where the log folder belongs
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();

    auto& loggers = ProjectLogger::shared();
    ProjectLogHandle log;
    ASSERT_NO_THROW(log = loggers.logger(folder));
    ASSERT_TRUE(log);
    EXPECT_EQ(loggers.logger(folder), log);
    QV_LOG_INFO("still logging after the failed project log");
    loggers.closeLogger(folder);

    QString appLog;
    const QDir logs(Logging::applicationLogFolder());
    for (const QString& name : logs.entryList({"*.log"}, QDir::Files)) {
        QFile file(logs.filePath(name));
        file.open(QIODevice::ReadOnly);
        appLog += QString::fromUtf8(file.readAll());
    }
    EXPECT_EQ(appLog.count("Cannot open the project log in " + QDir(folder).filePath("log")), 1) << appLog.toStdString();
    EXPECT_TRUE(appLog.contains("] [INFO] still logging after the failed project log\n"));
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath("log")).isFile());
}

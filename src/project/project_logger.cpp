#include "project/project_logger.h"

#include "project/project_manager.h"

#include <QDir>
#include <QFileInfo>

#include <spdlog/sinks/null_sink.h>

namespace qv {

QString createLogDirectory(const QString& projectDirectory) {
    const QString folder = QDir(projectDirectory).filePath(QStringLiteral("log"));
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return folder;
}

ProjectLog::~ProjectLog() {
    ProjectLogger::shared().release(*this);
}

ProjectLogger& ProjectLogger::shared() {
    // Never destroyed: a hold let go late in the process's exit still finds it.
    static ProjectLogger* instance = new ProjectLogger;
    return *instance;
}

ProjectLogHandle ProjectLogger::logger(const QString& projectDirectory, HeldLogLines* earlier) {
    const QString key = ProjectManager::cacheKey(projectDirectory);
    QMutexLocker lock(&m_mutex);
    // A log open already has had every line.
    if (ProjectLogHandle open = m_loggerCache.value(key).lock())
        return open;
    Logging::core(); // make sure the system sinks exist before the first project sink
    const QString folder = createLogDirectory(projectDirectory);
    LogSinkPtr sink;
    try {
        sink = Logging::makeDailyFileSink(folder, QStringLiteral("project"), 100);
        if (earlier)
            earlier->handTo(sink);
        else
            Logging::attach(sink);
    } catch (const spdlog::spdlog_ex& error) {
        // A read-only project or a full disk: the project keeps no log of its own, and the
        // sink that drops everything keeps this from being tried (and logged) again while
        // the project is in use.
        QV_LOG_WARNING("Cannot open the project log in {}: {}", folder, error.what());
        sink = std::make_shared<spdlog::sinks::null_sink_mt>();
    }
    ProjectLogHandle log(new ProjectLog(key, std::move(sink)));
    m_loggerCache.insert(key, log);
    return log;
}

void ProjectLogger::closeLogger(const QString& projectDirectory) {
    const QString key = ProjectManager::cacheKey(projectDirectory);
    ProjectLogHandle open; // let go after the lock: it may be the last hold
    QMutexLocker lock(&m_mutex);
    open = m_loggerCache.take(key).lock();
    if (open)
        close(*open);
}

void ProjectLogger::release(ProjectLog& log) {
    QMutexLocker lock(&m_mutex);
    close(log);
    // A newer log of the folder, opened while this one was going, stays.
    if (const auto entry = m_loggerCache.constFind(log.m_key); entry != m_loggerCache.constEnd() && entry->expired())
        m_loggerCache.erase(entry);
}

void ProjectLogger::close(ProjectLog& log) {
    if (const LogSinkPtr sink = std::exchange(log.m_sink, nullptr)) {
        Logging::detach(sink);
        sink->flush();
    }
}

} // namespace qv

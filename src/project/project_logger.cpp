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

ProjectLogger& ProjectLogger::shared() {
    static ProjectLogger instance;
    return instance;
}

LogSinkPtr ProjectLogger::logger(const QString& projectDirectory) {
    const QString key = ProjectManager::cacheKey(projectDirectory);
    QMutexLocker lock(&m_mutex);
    if (const auto cached = m_loggerCache.constFind(key); cached != m_loggerCache.constEnd())
        return *cached;
    Logging::core(); // make sure the system sinks exist before the first project sink
    const QString folder = createLogDirectory(projectDirectory);
    LogSinkPtr sink;
    try {
        sink = Logging::makeDailyFileSink(folder, QStringLiteral("project"), 100);
        Logging::attach(sink);
    } catch (const spdlog::spdlog_ex& error) {
        // A read-only project or a full disk: the project keeps no log of its own, and the
        // cached sink that drops everything keeps this from being tried (and logged) again.
        QV_LOG_WARNING("Cannot open the project log in {}: {}", folder, error.what());
        sink = std::make_shared<spdlog::sinks::null_sink_mt>();
    }
    m_loggerCache.insert(key, sink);
    return sink;
}

void ProjectLogger::closeLogger(const QString& projectDirectory) {
    const QString key = ProjectManager::cacheKey(projectDirectory);
    QMutexLocker lock(&m_mutex);
    if (const LogSinkPtr sink = m_loggerCache.take(key)) {
        Logging::detach(sink);
        sink->flush();
    }
}

} // namespace qv

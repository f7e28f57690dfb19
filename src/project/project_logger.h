#pragma once

#include "base/logging.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

namespace qv {

// The log folder of a project ("log" inside it), made when missing. Never fails: a folder that
// cannot be made is still returned, and the file sink then reports nothing.
QString createLogDirectory(const QString& projectDirectory);

// One user's hold on a project's log file (an editor window, its scene, a recording). The file
// stays open and attached to the process-wide logger while any hold of it lives, and closes with
// the last one: a process that opens many projects keeps no file of a closed one open.
class ProjectLog {
public:
    ~ProjectLog();
    ProjectLog(const ProjectLog&) = delete;
    ProjectLog& operator=(const ProjectLog&) = delete;

private:
    friend class ProjectLogger;
    ProjectLog(QString key, LogSinkPtr sink) : m_key(std::move(key)), m_sink(std::move(sink)) {}

    const QString m_key;
    LogSinkPtr m_sink; // guarded by ProjectLogger's lock; gone once the log is closed
};
using ProjectLogHandle = std::shared_ptr<ProjectLog>;

// Keeps one daily log file per project in the project's "log" folder, open while a window or a
// recording uses the project.
class ProjectLogger {
public:
    static ProjectLogger& shared();

    // A hold on the project's log, opened and attached when no one holds it yet. Keyed by the
    // project's folder (a copy of a project, which keeps its recording date, has a log of its
    // own), so holds of one folder share one file. Never fails: when the log file cannot be
    // opened the project gets a sink that drops every message, and a warning says why.
    // A log opened here begins with the lines held from before (`earlier`).
    [[nodiscard]] ProjectLogHandle logger(const QString& projectDirectory, HeldLogLines* earlier = nullptr);
    // Closes the log of the folder at once, whoever still holds it (the project is being
    // deleted or was moved); the next logger() call opens a new one.
    void closeLogger(const QString& projectDirectory);

private:
    friend class ProjectLog;
    ProjectLogger() = default;
    // The last hold went: its file closes.
    void release(ProjectLog& log);
    static void close(ProjectLog& log);

    QMutex m_mutex;
    QHash<QString, std::weak_ptr<ProjectLog>> m_loggerCache;
};

} // namespace qv

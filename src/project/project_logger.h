#pragma once

#include "base/logging.h"

#include <QHash>
#include <QMutex>
#include <QString>

namespace qv {

// The log folder of a project ("log" inside it), made when missing. Never fails: a folder that
// cannot be made is still returned, and the file sink then reports nothing.
QString createLogDirectory(const QString& projectDirectory);

// Keeps one daily log file per project in the project's "log" folder. Each project's sink stays
// attached to the process-wide logger (so it receives every message) until the project is
// closed for good with closeLogger().
class ProjectLogger {
public:
    static ProjectLogger& shared();

    // The project's sink, made and attached on first use. Keyed by the project's folder (a copy of
    // a project, which keeps its recording date, has a log of its own), so repeated calls never
    // attach a second sink for the same folder. Never fails: when the log file cannot be opened
    // the project gets a sink that drops every message, and a warning says why.
    LogSinkPtr logger(const QString& projectDirectory);
    // Detaches the sink of the folder (which may be gone or moved by now); the next logger()
    // call makes a new one.
    void closeLogger(const QString& projectDirectory);

private:
    ProjectLogger() = default;

    QMutex m_mutex;
    QHash<QString, LogSinkPtr> m_loggerCache;
};

} // namespace qv

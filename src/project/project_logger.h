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

    // The project's sink, made and attached on first use. Keyed by the project's identity (its
    // recording date), or by its folder when "project.json" cannot be read, so repeated calls
    // never attach a second sink for the same project. Never fails: when the log file cannot be
    // opened the project gets a sink that drops every message, and a warning says why.
    LogSinkPtr logger(const QString& projectDirectory);
    // Detaches the project's sink; the next logger() call makes a new one.
    void closeLogger(const QString& projectDirectory);

private:
    ProjectLogger() = default;
    QString cacheKey(const QString& projectDirectory) const;

    QMutex m_mutex;
    QHash<QString, LogSinkPtr> m_loggerCache;
};

} // namespace qv

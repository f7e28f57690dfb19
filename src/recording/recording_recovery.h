#pragma once

#include "base/error.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// While a recording runs, its project folder holds this lock file (QLockFile: the recording
// process's id); a lock left by a process that is gone is stale.
inline const QString recordingLockFileName = QStringLiteral(".recording.lock");

struct RecoveryReport {
    QStringList interrupted;   // project folders whose recording ended without its stop (its lock was left)
    QStringList finished;      // files turned from fragments into regular files
    QStringList eventFiles;    // event files written from the journal of the events
    QStringList removed;       // files that held no sample at all
    QList<Error> failures;     // files that could not be finished (left as they were)
    QStringList busy;          // project folders a running recording holds (left alone)
};

// Finishes the media files that a killed recording left in its project folder (fragmented
// MPEG-4 up to its last fragment) into regular files with their index at the front, and writes
// its event files from the journal of its events (InputEventJournal). A folder that a running
// recording holds, in this process or another, is left alone.
RecoveryReport finishUnfinishedRecording(const QString& projectDirectory);
// The same for every project folder (".qvrx") in the projects folder.
RecoveryReport finishUnfinishedRecordings(const QString& projectsDirectory);

} // namespace qv

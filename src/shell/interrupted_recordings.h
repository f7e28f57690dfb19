#pragma once

#include "recording/recording_recovery.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;

namespace qv {

class RecentFilesManager;

// The project folders a recovery made openable: those of recordings that ended without their stop
// (a kill, a crash, a power loss) whose screen video it finished.
QStringList recoveredProjects(const RecoveryReport& report);

// At start-up: finishes, off the main thread, the media that killed recordings left in the
// projects folder, then, on the main thread, puts every recovered project first in the recent
// files (a crash must not hide the recording from the menu) and calls `done` with the report.
void finishInterruptedRecordings(const QString& projectsDirectory, RecentFilesManager& recentFiles,
                                 std::function<void(const RecoveryReport&)> done = {});

// Tells the user which recordings were recovered, in front of our other windows; its Open
// action closes the launcher and opens them in their editors. Nothing when there are none. The notice deletes itself
// when closed.
QMessageBox* showRecoveredRecordingsNotice(const QStringList& projects);

} // namespace qv

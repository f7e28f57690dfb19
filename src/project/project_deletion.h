#pragma once

#include "base/expected.h"

#include <QFuture>
#include <QString>

#include <functional>

namespace qv {

// Called from the deletion's worker thread with a fraction (0 to 1) and the step's text.
using DeletionProgress = std::function<void(double fraction, const QString& text)>;

// How a deletion that was asked to remove the folder failed on the disk; the error's
// systemReason holds the system's words for the cause.
namespace ProjectDeletionError {
inline const QString domain = QStringLiteral("ProjectDeletion");
enum Code {
    kept = 1,      // the folder could not be taken out of its place: nothing of it was touched
    leftOver = 2,  // the project left its place, but not all of it could be removed: the rest
                   // lies in the hidden folder named by the error's `path`
};
// The project has left its place: only removing its moved-aside rest failed.
inline bool leftItsPlace(const Error& error) { return error.domain == domain && error.code == leftOver; }
} // namespace ProjectDeletionError

// Deletes a project on the shared thread pool: closes its log, waits 0.1 s, then (when asked
// and when it exists) removes the folder whole or not at all: one rename takes it out of its
// place to a hidden sibling, and only that is emptied and removed. Progress, in order:
// 0.05 "preparing_deletion", 0.2 "cleanup_logger", [0.45 "deleting_working_directory" when the
// folder is removed], 0.6 "deleting_working_directory", 0.95 "cleanup_and_close",
// 1.0 "deletion_completed" (texts localised). A folder that is already gone is no error.
// The result is a ProjectDeletionError, if any. Cancelling the future during the wait ends the
// deletion before anything is removed (the future then reports cancellation, not a result).
// Callers continue with `.then(context, ...)` and `.onCanceled(...)`.
QFuture<Status> deleteProject(const QString& projectDirectory, bool deleteWorkingDirectory,
                              DeletionProgress progress = {});

} // namespace qv

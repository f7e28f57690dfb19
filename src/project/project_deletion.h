#pragma once

#include "base/expected.h"

#include <QFuture>
#include <QString>

#include <functional>

namespace qv {

// Called from the deletion's worker thread with a fraction (0 to 1) and the step's text.
using DeletionProgress = std::function<void(double fraction, const QString& text)>;

// Deletes a project on the shared thread pool: closes its log, waits 0.1 s, then (when asked
// and when it exists) removes the folder with everything in it. Progress, in order:
// 0.05 "preparing_deletion", 0.2 "cleanup_logger", [0.45 "deleting_working_directory" when the
// folder is removed], 0.6 "deleting_working_directory", 0.95 "cleanup_and_close",
// 1.0 "deletion_completed" (texts localised). A folder that is already gone is no error.
// The result is the removal's error, if any. Cancelling the future during the wait ends the
// deletion before anything is removed (the future then reports cancellation, not a result).
// Callers continue with `.then(context, ...)` and `.onCanceled(...)`.
QFuture<Status> deleteProject(const QString& projectDirectory, bool deleteWorkingDirectory,
                              DeletionProgress progress = {});

} // namespace qv

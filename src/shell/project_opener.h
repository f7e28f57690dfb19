#pragma once

#include "base/error.h"

#include <QString>

namespace qv {

// Opens a project location the user chose (open panel, recent files, a file argument, a second
// launch): reads and, if needed, converts the package off the main thread, then opens or brings
// forward its editor window and puts it first in the recent files. A failure is logged as
// "<logPrefix><description>" and shown in an alert naming the project and the reason by its kind
// in the chosen language; nothing else changes. The editor comes in front with the launcher closed.
void openProjectLocation(const QString& location, const QString& logPrefix);

// The alert of a project that could not be opened; it deletes itself when closed.
void showProjectOpenFailure(const QString& location, const Error& error);

} // namespace qv

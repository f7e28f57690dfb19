#pragma once

#include "base/error.h"

#include <QString>

#include <functional>

namespace qv {

// Opens a project location the user chose (open panel, recent files, a file argument): reads
// and, if needed, converts the package off the main thread, then opens or brings forward its
// editor window and puts it first in the recent files. A failure is logged as
// "<logPrefix><description>" and handed to `onFailure` (on the main thread); nothing else changes.
void openProjectLocation(const QString& location, const QString& logPrefix,
                         std::function<void(const Error&)> onFailure = {});

} // namespace qv

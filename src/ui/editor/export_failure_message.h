#pragma once

#include "base/error.h"

#include <QString>

namespace qv {

// What the user reads when an export fails: the cause in the interface's language, naming the
// file that was chosen; the system's own words, when they say more, as the detail below it.
struct ExportFailureMessage {
    QString text;
    QString detail;
};

ExportFailureMessage exportFailureMessage(const Error& error, const QString& outputPath);

} // namespace qv

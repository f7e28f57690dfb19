#pragma once

#include "base/expected.h"

#include <QByteArray>
#include <QString>

namespace qv {

// Writes the whole file aside and renames it over the target, so readers and crashes only
// ever see the old or the new content. The error names the path and the system's reason.
Status writeFileAtomically(const QString& path, const QByteArray& contents);

// Reads a whole file; the error names the path and the system's reason.
Expected<QByteArray> readWholeFile(const QString& path);

} // namespace qv

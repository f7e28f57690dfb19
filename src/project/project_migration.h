#pragma once

#include "base/expected.h"

#include <QString>

namespace qv {

// Older packages are one tar file named like the folder that replaced them. This returns the
// package folder, converting an old single-file package into a folder of the same name first.
// A missing location fails with "Project file does not exist" (domain "ProjectManager").
// The archive stays where it was until the extracted folder has taken its place; when any
// step fails it is left as it was.
Expected<QString> ensureProjectDirectory(const QString& location);

// Extracts the archive into an existing folder with /usr/bin/tar (no shell). GNU tar's safe
// defaults stand: leading "/" is stripped and members with ".." are refused, which fails the
// extraction with "Failed to extract TAR file".
Status extractTarArchive(const QString& archive, const QString& folder);

} // namespace qv

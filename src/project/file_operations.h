#pragma once

#include "base/expected.h"

#include <QString>

namespace qv {

// File-system steps of project storage that must never lose data. Errors name the path and the
// system's reason; their domain is "File" and, where the system gave one, their code is errno.

// Creates the folder `path` with every missing folder above it; an existing folder is no error.
// The error names the folder that could not be made and the system's reason.
Status makePath(const QString& path);

// Creates `path` as a new folder (its parent must exist). Fails when anything already exists
// there, so two callers can never both believe they made the same folder.
Status createNewDirectory(const QString& path);

// Moves a folder or file to `to`, which must not exist: an existing item is never replaced.
// Within one file system this is one rename; across file systems (EXDEV) the item is copied
// beside the target, renamed into place, and only then is the source removed.
Status moveItem(const QString& from, const QString& to);

// moveItem's failure once the item is whole in its new place, when only removing its source
// failed: the error has the system's reason, and its path is where the source, or the rest of
// it (a hidden sibling, see moveAside), still lies.
namespace FileMoveError {
inline const QString sourceLeftDomain = QStringLiteral("FileMoveSourceLeft");
inline bool placed(const Error& error) { return error.domain == sourceLeftDomain; }
} // namespace FileMoveError

// Renames within one file system, failing when `to` exists (renameat2 RENAME_NOREPLACE).
Status renameNoReplace(const QString& from, const QString& to);

// Copies a file through a temporary file beside the target, so a failed copy leaves no partial
// file under the target's name. Fails when the target exists.
Status copyFileAtomically(const QString& from, const QString& to);

// Takes a folder or file out of its place in one rename on its own file system, to a hidden
// sibling (".<name>.deleting", then "-2", "-3", ...), so that what is removed next is gone from
// its place whole even when the removal stops half-way. Returns the sibling's path. On failure
// nothing was touched; the error carries the rename's errno and reason, and `path` as its path.
Expected<QString> moveAside(const QString& path);

// Removes a folder with everything in it; a missing folder is no error. What cannot be removed
// is left, and the first such item is the error, with the system's reason (domain "File").
Status removeDirectoryRecursively(const QString& path);

bool pathExists(const QString& path);

// The first of "<target><suffix>", "<target><suffix>-2", "-3", ... where nothing exists yet.
QString freeSiblingName(const QString& target, const QString& suffix);

} // namespace qv

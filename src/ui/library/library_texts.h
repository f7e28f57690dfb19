#pragma once

#include "base/error.h"

#include <QString>
#include <QStringList>

namespace qv {

// The text of a key, or `fallback` where no translation gives one (keys with an English
// default of their own).
QString localizedTextOr(const char* key, const QString& fallback);

// A file the library did not take, for the user: its name and why, in words where the library
// refused the image itself, else in the failure's own description.
QString refusedFileText(const QString& name, const Error& error);

// The message under a library's drop zone after a batch: the lead text and each refused file.
QString refusedFilesMessage(const QStringList& refusedFiles);

// The panels' failure lines that the user is not shown go to standard output.
void printLibraryFailure(const QString& line);

} // namespace qv

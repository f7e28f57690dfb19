#pragma once

#include <QString>

namespace qv {

// The text of a key, or `fallback` where no translation gives one (keys with an English
// default of their own).
QString localizedTextOr(const char* key, const QString& fallback);

// The panels' failure lines that the user is not shown go to standard output.
void printLibraryFailure(const QString& line);

} // namespace qv

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace qv {

// The internet date-time form used in project files: "2025-03-14T09:26:53Z".
// Writing uses UTC, whole seconds and "Z".
QString formatInternetDateTime(const QDateTime& dateTime);

// Accepts exactly yyyy-MM-ddTHH:mm:ss followed by "Z" or a numeric offset "+hh:mm"/"-hh:mm".
// Fractions, a missing zone and out-of-range fields are refused (Qt's own parser is lenient).
std::optional<QDateTime> parseInternetDateTime(const QString& text);

// The date truncated to whole seconds, as it will read back from a file.
QDateTime toWholeSeconds(const QDateTime& dateTime);

} // namespace qv

#pragma once

#include <QDateTime>

#include <functional>

namespace qv {

// The time of day that names new projects and packages; tests pass a fixed one.
using WallClock = std::function<QDateTime()>;

inline QDateTime systemWallClock() {
    return QDateTime::currentDateTime();
}

// "yyyy-MM-dd-HH-mm-ss" in the user's time zone, as in folder and project names.
inline QString fileNameTimestamp(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

} // namespace qv

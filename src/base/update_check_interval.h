#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qv {

// How often the launcher looks for updates.
enum class UpdateCheckInterval { EveryStartup, ThreeMinutes, SixHours, TwelveHours, Daily, TwoDays };

const QList<UpdateCheckInterval>& allUpdateCheckIntervals();
QString rawValue(UpdateCheckInterval interval);
std::optional<UpdateCheckInterval> updateCheckIntervalFromRaw(const QString& raw);
// The localisation key of the interval's label, e.g. "two_days_check".
QString labelKey(UpdateCheckInterval interval);
// Seconds between checks; none for a check at every start.
std::optional<qint64> periodSeconds(UpdateCheckInterval interval);

} // namespace qv

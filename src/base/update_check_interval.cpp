#include "base/update_check_interval.h"

#include <array>

namespace qv {
namespace {

struct IntervalInfo {
    UpdateCheckInterval interval;
    const char* raw;
    const char* label;
    qint64 period; // 0: every start-up
};

constexpr std::array<IntervalInfo, 6> intervals{{
    {UpdateCheckInterval::EveryStartup, "every_startup", "every_startup_check", 0},
    {UpdateCheckInterval::ThreeMinutes, "three_minutes", "three_minutes_check", 180},
    {UpdateCheckInterval::SixHours, "six_hours", "six_hours_check", 21600},
    {UpdateCheckInterval::TwelveHours, "twelve_hours", "twelve_hours_check", 43200},
    {UpdateCheckInterval::Daily, "daily", "daily_check", 86400},
    {UpdateCheckInterval::TwoDays, "two_days", "two_days_check", 172800},
}};

const IntervalInfo& info(UpdateCheckInterval interval) {
    return intervals[size_t(interval)];
}

} // namespace

const QList<UpdateCheckInterval>& allUpdateCheckIntervals() {
    static const QList<UpdateCheckInterval> all = [] {
        QList<UpdateCheckInterval> list;
        for (const auto& entry : intervals) list.append(entry.interval);
        return list;
    }();
    return all;
}

QString rawValue(UpdateCheckInterval interval) {
    return QString::fromLatin1(info(interval).raw);
}

std::optional<UpdateCheckInterval> updateCheckIntervalFromRaw(const QString& raw) {
    for (const auto& entry : intervals)
        if (raw == QLatin1String(entry.raw)) return entry.interval;
    return std::nullopt;
}

QString labelKey(UpdateCheckInterval interval) {
    return QString::fromLatin1(info(interval).label);
}

std::optional<qint64> periodSeconds(UpdateCheckInterval interval) {
    const qint64 period = info(interval).period;
    return period == 0 ? std::nullopt : std::optional<qint64>(period);
}

} // namespace qv

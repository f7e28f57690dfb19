#include "ui/timeline/timeline_geometry.h"

#include "project/localized_text.h"

#include <algorithm>
#include <cmath>

namespace qv::timeline {
namespace {

// A width this small is not laid out yet.
constexpr double unusableWidth = 20;
// Gaps stop this far before the block that follows them.
constexpr double gapMargin = 0.2;

constexpr RulerInterval intervals[] = {
    {1, RulerLabelStyle::Seconds},    {5, RulerLabelStyle::Seconds},    {10, RulerLabelStyle::Seconds},
    {30, RulerLabelStyle::Seconds},   {60, RulerLabelStyle::Minutes},   {300, RulerLabelStyle::Minutes},
    {600, RulerLabelStyle::Minutes},  {1800, RulerLabelStyle::Minutes}, {3600, RulerLabelStyle::Hours},
};

} // namespace

double xForTime(double time, double scale) {
    return time * pointsPerSecondAtScaleOne * scale;
}

double contentWidth(double duration, double scale) {
    return xForTime(duration, scale);
}

double timeForX(double x, double scale, double duration) {
    const double width = contentWidth(duration, scale);
    if (!(width > 0))
        return 0;
    return std::clamp(x / width * duration, 0.0, duration);
}

ScaleLimits scaleLimits(double containerWidth, double duration) {
    // No duration would divide by zero: the width counts as unusable then.
    if (!(containerWidth > unusableWidth) || !(duration > 0))
        return {};
    ScaleLimits limits;
    limits.usable = true;
    limits.minimum = containerWidth / (duration * pointsPerSecondAtScaleOne);
    limits.maximum = std::max({containerWidth / 200, limits.minimum * 1.1, 10.0});
    return limits;
}

double pinchScale(double magnification, double baseScale, double minScale, double maxScale) {
    const double change = magnification - 1;
    const double size = std::fabs(change);
    const double damping = size <= 0.2 ? 0.95 : size <= 0.5 ? 0.75 : 0.55;
    const double proposed = (change * damping + 1) * baseScale;
    return std::max(minScale, std::min(proposed, maxScale));
}

RulerInterval rulerInterval(double scale, double duration, double minSpacing) {
    const double pointsPerSecond = scale * pointsPerSecondAtScaleOne;
    for (const RulerInterval& interval : intervals) {
        if (pointsPerSecond * interval.major >= minSpacing || interval.major >= duration)
            return interval;
    }
    return intervals[std::size(intervals) - 1];
}

QList<RulerTick> rulerTicks(double scale, double duration, double fromX, double toX, double minSpacing) {
    QList<RulerTick> ticks;
    const double pointsPerSecond = scale * pointsPerSecondAtScaleOne;
    if (!(pointsPerSecond > 0) || !(duration >= 0))
        return ticks;
    const RulerInterval interval = rulerInterval(scale, duration, minSpacing);
    const double minor = interval.major / 5;
    // Only the steps in view; each time is i × minor, never a running sum.
    const auto first = qint64(std::max(0.0, std::floor(fromX / pointsPerSecond / minor)));
    const auto last = qint64(std::floor(std::min(duration, toX / pointsPerSecond) / minor + 1e-9));
    for (qint64 i = first; i <= last; ++i) {
        const double time = double(i) * minor;
        if (time > duration)
            break;
        const double x = pointsPerSecond * time;
        if (x < fromX || x > toX)
            continue;
        ticks.append({x, time, std::fabs(std::fmod(time, interval.major)) < 0.001});
    }
    return ticks;
}

QRectF rulerLabelRect(double tickX, QSizeF labelSize, double contentWidth) {
    const QPointF centre(tickX + 4, 5);
    const double left = std::clamp(centre.x() - labelSize.width() / 2, 0.0,
                                   std::max(0.0, contentWidth - labelSize.width()));
    return {left, centre.y() - labelSize.height() / 2, labelSize.width(), labelSize.height()};
}

QString formatRulerTime(double seconds, RulerLabelStyle style) {
    const auto whole = qint64(std::max(0.0, seconds));
    const qint64 hours = whole / 3600;
    const qint64 minutes = (whole - hours * 3600) / 60;
    const qint64 rest = whole % 60;
    // The minutes form alone would read 0:00 again at each full hour.
    if (style == RulerLabelStyle::Hours || hours > 0)
        return QString::asprintf("%lld:%02lld:%02lld", hours, minutes, rest);
    return QString::asprintf("%lld:%02lld", minutes, rest);
}

QString formatPlaybackTime(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e15)
        return QStringLiteral("--:--.--");
    const auto whole = qint64(std::trunc(seconds));
    const qint64 minutes = whole / 60;
    const qint64 rest = whole - 60 * minutes;
    // Truncated, with a hair of slack so that 2.4 s reads 2.40 and not 2.39.
    const double fraction = (seconds - std::trunc(seconds)) * 100;
    const auto hundredths = qint64(std::trunc(fraction + (fraction < 0 ? -1e-6 : 1e-6)));
    return QString::asprintf("%lld:%02lld.%02lld", minutes, rest, hundredths);
}

BlockLabel blockLabel(double width) {
    if (width >= 120)
        return BlockLabel::Full;
    if (width >= 60)
        return BlockLabel::Short;
    if (width >= 30)
        return BlockLabel::Icon;
    return BlockLabel::None;
}

bool hasResizeHandles(double width) {
    return width >= 60;
}

VideoBadge videoBadge(double width) {
    if (width > 120)
        return VideoBadge::Wide;
    if (width > 80)
        return VideoBadge::Compact;
    if (width > 60)
        return VideoBadge::Icons;
    if (width > 30)
        return VideoBadge::Icon;
    return VideoBadge::None;
}

int volumePercent(float volume) {
    // In single precision, as the volume is kept: 0.7 gives 70, not 69.
    return int(std::trunc(volume * 100.0f));
}

VolumeBadge volumeBadge(VolumeSource source, float volume, bool muted, VideoBadge badge) {
    const bool system = source == VolumeSource::System;
    VolumeBadge shown;
    if (muted) {
        shown.symbol = system ? QStringLiteral("speaker.slash.fill") : QStringLiteral("mic.slash.fill");
        if (badge == VideoBadge::Wide)
            shown.text = localizedText("muted");
        shown.dimmed = badge != VideoBadge::Wide && badge != VideoBadge::Compact;
        return shown;
    }
    shown.symbol = !system ? QStringLiteral("mic.fill")
                   : badge == VideoBadge::Wide ? QStringLiteral("speaker.wave.2.fill")
                                               : QStringLiteral("speaker.fill");
    const QString figure = QString::number(volumePercent(volume));
    switch (badge) {
    case VideoBadge::Wide:
        shown.text = figure + QLatin1Char('%');
        break;
    case VideoBadge::Compact:
        shown.text = figure;
        break;
    default:
        shown.dimmed = !(volume > 0);
        break;
    }
    return shown;
}

QString speedText(float speed) {
    return QString::asprintf("%.1fx", double(speed));
}

QString zoomText(float zoom) {
    return QString::asprintf("%.1fx", double(zoom));
}

PreviewBlockMetrics previewBlockMetrics(double length, double scale) {
    PreviewBlockMetrics metrics;
    metrics.width = length * pointsPerSecondAtScaleOne * scale;
    metrics.cornerRadius = std::min(metrics.width / 10, 4.0);
    metrics.lineWidth = std::min(metrics.width / 40, 1.0);
    const double ratio = metrics.width / 80;
    const double base = ratio > 1 ? 12 : std::max(12 * ratio, 8.0);
    metrics.fontSize = std::min(metrics.width / 1.5, 1.5 * base);
    return metrics;
}

QList<TimelineGap> trackGaps(QList<Span> blocks, double duration, double minInterval) {
    if (blocks.isEmpty())
        return {{0, duration}};
    std::sort(blocks.begin(), blocks.end());
    QList<TimelineGap> gaps;
    if (blocks.first().first > minInterval)
        gaps.append({0, blocks.first().first - gapMargin});
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        if (blocks[i].first - blocks[i - 1].second >= minInterval)
            gaps.append({blocks[i - 1].second, blocks[i].first - gapMargin});
    }
    if (duration - blocks.last().second > minInterval)
        gaps.append({blocks.last().second, duration});
    return gaps;
}

std::optional<double> previewStart(const QList<TimelineGap>& gaps, double time, double minInterval) {
    for (const TimelineGap& gap : gaps) {
        if (gap.startTime <= time && time <= gap.endTime) {
            const double start = time + minInterval >= gap.endTime ? gap.endTime - minInterval : time;
            // A gap between blocks ends short of the next one: never start before the gap, or
            // the new block would overlap the block before it.
            return std::max(gap.startTime, start);
        }
    }
    return std::nullopt;
}

Span clampMove(const Span& block, double delta, double previousEndTime, double nextStartTime) {
    const double length = block.second - block.first;
    const double start = block.first + delta;
    const double end = block.second + delta;
    if (start < previousEndTime)
        return {previousEndTime, previousEndTime + length};
    if (end > nextStartTime)
        return {nextStartTime - length, nextStartTime};
    return {start, end};
}

Span clampResize(const Span& block, bool isLeftEdge, double edgeTime, double minTime, double maxTime) {
    const double keep = std::min(minimumBlockLength, block.second - block.first);
    double edge = std::max(minTime, std::min(edgeTime, maxTime));
    if (isLeftEdge) {
        edge = std::min(edge, block.second - keep);
        return {edge, block.second};
    }
    edge = std::max(edge, block.first + keep);
    return {block.first, edge};
}

double playheadHeight(bool zoomExpanded, bool layoutExpanded) {
    return videoTrackHeight + (zoomExpanded ? expandedTrackHeight : collapsedTrackHeight) +
           (layoutExpanded ? expandedTrackHeight : collapsedTrackHeight) + 3 * trackSpacing;
}

} // namespace qv::timeline

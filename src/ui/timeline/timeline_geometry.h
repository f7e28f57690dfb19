#pragma once

#include "editing/timeline_view_model.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

// The timeline's numbers, apart from any painting: time ↔ x, scale limits and pinch steps,
// ruler ticks and labels, the width classes of block labels and badges, the ghost block, the
// free gaps of a track and the clamping of drags. A second of timeline is 100 × scale points.
namespace qv::timeline {

constexpr double pointsPerSecondAtScaleOne = 100;

// Rows, in points: the view model's, and the bars of a collapsed track.
using namespace TimelineMetrics;
constexpr double collapsedContentHeight = 0.75 * collapsedTrackHeight;

// Gestures.
constexpr double dragThreshold = 10;        // points before a press becomes a drag
constexpr double handleHitWidth = 12;       // resize handle
constexpr double handleGripWidth = 3;
constexpr double handleInset = 6;           // handle centre from the block's edge
constexpr double minimumBlockLength = 2.0;  // seconds a resize keeps
constexpr double newBlockLength = 2.0;      // seconds of a block made by a click
constexpr double handleEdgeMargin = 0.1;    // seconds a handle keeps from the other edge
constexpr double minMajorTickSpacing = 100; // points between labelled ruler ticks

double xForTime(double time, double scale);
// The time under x of a content `duration` long, clamped to [0, duration].
double timeForX(double x, double scale, double duration);
double contentWidth(double duration, double scale);

// Scale limits of a timeline shown in `containerWidth` points. Unusable (a width of 20 or
// less, or no duration): 0.1 and 1.0, which the caller does not store.
struct ScaleLimits {
    double minimum = 0.1;
    double maximum = 1.0;
    bool usable = false;
};
ScaleLimits scaleLimits(double containerWidth, double duration);

// The scale after a pinch of cumulative magnification m (1 at its start) from baseScale: the
// change is damped more the larger it is, then clamped to [minScale, maxScale].
double pinchScale(double magnification, double baseScale, double minScale, double maxScale);

// --- Ruler ---------------------------------------------------------------------------------
enum class RulerLabelStyle : std::uint8_t { Seconds, Minutes, Hours };

struct RulerInterval {
    double major = 1;
    RulerLabelStyle style = RulerLabelStyle::Seconds;
};
// The first interval whose labels stand at least minSpacing apart, or that covers the duration.
RulerInterval rulerInterval(double scale, double duration, double minSpacing = minMajorTickSpacing);

struct RulerTick {
    double x = 0;
    double time = 0;
    bool major = false;
};
// The ticks (every fifth of the major interval, up to and including the duration) whose x lies
// within [fromX, toX].
QList<RulerTick> rulerTicks(double scale, double duration, double fromX, double toX,
                            double minSpacing = minMajorTickSpacing);
// Where a ruler label stands: centred 4 points right of its tick and 5 below the ruler's top,
// moved inside the content where it would pass either end (the first and the last label).
QRectF rulerLabelRect(double tickX, QSizeF labelSize, double contentWidth);
// "m:ss"; from one hour on (or in the hours style) "h:mm:ss".
QString formatRulerTime(double seconds, RulerLabelStyle style);

// The transport's readout: "m:ss.hh", minutes not folded into hours, truncated.
QString formatPlaybackTime(double seconds);

// --- Blocks --------------------------------------------------------------------------------
// What a zoom or layout block shows at its width (points): nothing below 30, an icon from 30,
// a short label from 60 (where the resize handles appear too), everything from 120.
enum class BlockLabel { None, Icon, Short, Full };
BlockLabel blockLabel(double width);
bool hasResizeHandles(double width);

// What a video segment shows at its width (each class open below, closed above).
enum class VideoBadge {
    None,    // ≤ 30
    Icon,    // (30, 60]: the video icon
    Icons,   // (60, 80]: speed at size 10, speaker and mic icons
    Compact, // (80, 120]: speed, volumes without "%"
    Wide,    // > 120: speed, volumes with "%"
};
VideoBadge videoBadge(double width);
// The volume as a whole percentage, truncated toward zero.
int volumePercent(float volume);
// One source's volume on a video segment's badge. A muted source shows its muted symbol and,
// where figures are shown, the muted text in place of its volume: the segment keeps its volume
// for when the source sounds again, but nothing of it is heard meanwhile.
enum class VolumeSource { System, Microphone };
struct VolumeBadge {
    QString symbol;
    QString text;        // "70%" wide, "70" compact, the muted text; empty where no figure is shown
    bool dimmed = false; // drawn grey: silent (or muted) on a badge without figures
    bool operator==(const VolumeBadge&) const = default;
};
VolumeBadge volumeBadge(VolumeSource source, float volume, bool muted, VideoBadge badge);
// Speed as "1.5x".
QString speedText(float speed);
// Zoom as "2.0x".
QString zoomText(float zoom);

// The ghost block where a click would create a new block.
struct PreviewBlockMetrics {
    double width = 0;
    double cornerRadius = 0;
    double lineWidth = 0;
    double fontSize = 0;
};
PreviewBlockMetrics previewBlockMetrics(double length, double scale);

// A free span of a track.
struct TimelineGap {
    double startTime = 0;
    double endTime = 0;
    bool operator==(const TimelineGap&) const = default;
};
using Span = std::pair<double, double>;
// The free spans of a track holding `blocks` (any order) in which a block of minInterval fits;
// a gap stops 0.2 s short of the block after it.
QList<TimelineGap> trackGaps(QList<Span> blocks, double duration, double minInterval = newBlockLength);
// Where a new block would start for the pointer at `time`: inside a gap, pushed left so that a
// block of minInterval ends at the gap's end at the latest, but never before the gap's start;
// none outside every gap.
std::optional<double> previewStart(const QList<TimelineGap>& gaps, double time, double minInterval = newBlockLength);

// A moved block: start and end shifted by delta, stopped at its neighbours' limits with its
// length unchanged.
Span clampMove(const Span& block, double delta, double previousEndTime, double nextStartTime);

// A resized block: the dragged edge at `edgeTime`, within [minTime, maxTime] and keeping the
// block at least minimumBlockLength long (or as long as it was, if it was shorter).
Span clampResize(const Span& block, bool isLeftEdge, double edgeTime, double minTime, double maxTime);

// The playheads reach over the video track and both group tracks (hidden ones as collapsed).
double playheadHeight(bool zoomExpanded, bool layoutExpanded);

} // namespace qv::timeline

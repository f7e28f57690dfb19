#pragma once

#include "project/timeline_group.h"
#include "project/timeline_zoom_group.h"

#include <QList>
#include <QString>

#include <optional>

namespace qv {

// What a segment operation did.
enum class SegmentEditOutcome {
    Applied,   // the lists changed
    NotFound,  // no segment has the id; nothing changed
    Unchanged, // nothing was asked for (a skip with the state false); nothing changed
    Refused,   // the input would break the table (speed not above 0, an empty span); nothing changed
};

// The segment table of an open project with its zoom blocks, and the operations that edit them.
// Plain data: the editor's scene copies its lists in, runs one operation, and publishes the
// lists when the outcome is Applied. What the scene does afterwards:
//
//   operation                 publish            then
//   skipSegment               timeline, scenes   reload preview audio; refresh derived data*
//   changeSpeed               timeline, scenes   reload preview audio; refresh derived data*
//   cutSegment, undoCut       timeline           reload preview audio (the setter does it)
//   set...Volume              timeline           reload preview audio
//
//   * retimeMouseEvents() and resampleRawPoints() (timeline_retiming.h) from the originals,
//     then the camera path recomputed from time 0.
//
// Undo of a skip or a speed change: the command puts back the lists it saved and the scene
// refreshes the derived data. The layout blocks are never touched.
//
// The table is kept in ascending start order and without gaps when it was so before; segment
// lookups take the first segment whose id matches exactly.
class SegmentTable {
public:
    QList<TimelineGroup> timeline;
    QList<TimelineZoomGroup> scenes;

    // Removes the segment (isSkipped true; false changes nothing), moves every later segment
    // earlier by its length and fits the zoom blocks to the removed span.
    SegmentEditOutcome skipSegment(const QString& id, bool isSkipped);

    // The segment keeps its start and source range and gets the length that plays that range at
    // the new speed; later segments move by the difference; zoom blocks follow. Refuses a speed
    // that is not above 0 (new or current) or not finite.
    SegmentEditOutcome changeSpeed(const QString& id, float speed);

    // Replaces the segment by the two halves (see makeCutHalves) and returns their ids.
    // Nothing when no segment has the id, or when a half has an empty timeline or source span
    // or a speed not above 0.
    struct CutIds {
        QString firstId;
        QString secondId;
    };
    std::optional<CutIds> cutSegment(const QString& id, const TimelineGroup& first, const TimelineGroup& second);

    // Puts the segment as it was before a cut back in place of its two halves. False, changing
    // nothing, when either half is gone.
    bool undoCut(const QString& firstId, const QString& secondId, const TimelineGroup& original);

    // Sets the segment's gain (unclamped).
    SegmentEditOutcome setMicrophoneVolume(const QString& id, float volume);
    SegmentEditOutcome setSystemVolume(const QString& id, float volume);
};

// A cut is made only this far (seconds) from both ends of a segment.
inline constexpr double minimumCutDistance = 0.5;

// The cut of the segment under timeline time t (the first with startTime ≤ t ≤ endTime): the
// segment as it is and its two halves with fresh ids, the source split in proportion. Nothing
// when no segment lies under t or t is closer than minimumCutDistance to either end.
struct SegmentCut {
    TimelineGroup original;
    TimelineGroup first;
    TimelineGroup second;
};
std::optional<SegmentCut> makeCutHalves(const QList<TimelineGroup>& timeline, double t);

// Zoom blocks after the timeline span [start, end] was removed: blocks inside it go, later ones
// move earlier by its length, overlapping ones are clipped. No minimum length.
void remapZoomRangesAfterRemoval(QList<TimelineZoomGroup>& blocks, double start, double end);

// Zoom blocks after the segment [start, end] (its span before the change) went from oldSpeed
// to newSpeed: parts inside it scale by oldSpeed / newSpeed, later ones shift. Every block
// that does not end by `start` and comes out shorter than 2 s is deleted. newSpeed must be
// above 0.
void remapZoomRangesAfterSpeedChange(QList<TimelineZoomGroup>& blocks, double start, double end, float oldSpeed,
                                     float newSpeed);

// Zoom blocks shorter than this after a speed change are dropped.
inline constexpr double minimumZoomBlockLength = 2.0;

} // namespace qv

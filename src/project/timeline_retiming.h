#pragma once

#include "project/mouse_event.h"
#include "project/timeline_group.h"

#include <QList>

namespace qv {

// Maps the recording's cursor data (source time) onto the edited timeline. The scene keeps the
// originals as loaded and recomputes its published lists with these after a skip or a speed
// change. Skipped segments contribute nothing.

// The events with originalStartTime ≤ timestamp ≤ originalEndTime, in list order.
QList<MouseEvent> mouseEventsInSegment(const QList<MouseEvent>& events, const TimelineGroup& segment);

// By ascending timestamp; equal timestamps keep their order.
void sortMouseEventsByTime(QList<MouseEvent>& events);

// The events of every segment that is not skipped, each moved to its place on the timeline
// (in proportion within its segment), sorted by time. An event on the border of two segments
// appears once for each. An empty table gives the events unchanged; a segment with an empty
// source range puts its events at its start.
QList<MouseEvent> retimeMouseEvents(const QList<MouseEvent>& originalMouseEvents, const QList<TimelineGroup>& timeline);

// One cursor sample per output frame of the edited timeline at `fps` (the render frame rate),
// taken from the per-frame samples of the whole recording (sample i at source time i / fps).
// A segment at speed 1 takes consecutive samples; at another speed it spreads its frames evenly
// over its source samples. Frames whose source sample does not exist are left out.
QList<PointTS> resampleRawPoints(const QList<PointTS>& originalRawPoints, const QList<TimelineGroup>& timeline, double fps);

} // namespace qv

#pragma once

#include "project/group_type.h"
#include "ui/timeline/timeline_geometry.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace qv {

class TimelineViewModel;

// Which playhead leads: the playback position, or the time under the pointer while it scrubs.
enum class PlayHeadType { Main, Preview };

// Where everything of the timeline's content stands for the view model's current state, in
// content coordinates (x from the timeline's start, y from the ruler's top). The painter draws
// it and the gestures hit-test it; tests read it without painting.
struct TimelineLayout {
    struct Row {
        TrackType track = TrackType::None;
        double y = 0;
        double height = 0;
        double contentHeight = 0;
        bool expanded = false;
        bool canCreate = false; // a click into a free gap makes a block
        double opacity = 1;     // below 1 while the row comes or goes
        QColor color;
        QList<timeline::TimelineGap> gaps;
        QRectF rect(double width) const { return {0, y, width, height}; }
    };

    struct Block {
        TrackType track = TrackType::None;
        qsizetype index = 0; // in the scene's list of that track
        QString id;
        double startTime = 0;
        double endTime = 0;
        double previousEndTime = 0; // the limits of a move
        double nextStartTime = 0;
        QRectF rect;                // the bar (the hit area)
        bool selected = false;
        bool disabled = false;
        // Zoom and layout blocks at least 60 points wide.
        bool hasHandles = false;
        // On a collapsed track: a plain bar that takes no gestures.
        bool compact = false;
        QRectF leftHandle() const;
        QRectF rightHandle() const;
    };

    double scale = 1;
    double duration = 0;
    double width = 0;           // of the whole content
    double height = 0;          // ruler and rows
    double playheadTop = 0;
    double playheadHeight = 0;
    QList<Row> rows;
    QList<Block> blocks;        // per track in the scene's order; video, zoom, layout

    static TimelineLayout of(const TimelineViewModel& model);
    // `to` on its way from `from` (progress 0 … 1): the rows that both show move and change
    // height, and their blocks with them. A row that comes fades in while it moves down from
    // its own height above its place; one that goes fades out while it moves up by its height.
    static TimelineLayout between(const TimelineLayout& from, const TimelineLayout& to, double progress);
    // Whether the rows stand differently (a track shown, hidden, expanded or collapsed).
    bool rowsDifferFrom(const TimelineLayout& other) const;

    const Row* row(TrackType track) const;
    // The track that shows the ghost block of a click at `time`: the hovered group track when it
    // is expanded, can make blocks and `time` lies in one of its gaps; None otherwise.
    TrackType ghostTrack(TrackType hovered, double time) const;
    const Row* rowAt(double y) const;
    // The top-most block at a point (a selected block lies above its neighbours).
    const Block* blockAt(QPointF point) const;
    // A resize handle at a point: the block and whether it is the left edge.
    std::optional<std::pair<const Block*, bool>> handleAt(QPointF point) const;
    const Block* block(TrackType track, qsizetype index) const;
};

} // namespace qv

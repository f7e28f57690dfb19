#include "ui/timeline/timeline_layout.h"

#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"
#include "ui/common/hex_color.h"

#include <algorithm>

namespace qv {

using namespace timeline;

namespace {

template <class Item>
void addBlocks(TimelineLayout& layout, const TimelineLayout::Row& row, const QList<Item>& items,
               const QString& selectedId) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        TimelineLayout::Block block;
        block.track = row.track;
        block.index = firstIndexOfId(items, item.id).value_or(0);
        block.id = item.id;
        block.startTime = item.startTime;
        block.endTime = item.endTime;
        block.previousEndTime = i > 0 ? items[i - 1].endTime : 0;
        block.nextStartTime = i + 1 < items.size() ? items[i + 1].startTime : layout.duration;
        const double x = xForTime(item.startTime, layout.scale);
        const double width = xForTime(item.endTime - item.startTime, layout.scale);
        block.rect = QRectF(x, row.y + (row.height - row.contentHeight) / 2, width, row.contentHeight);
        block.selected = !selectedId.isEmpty() && selectedId == item.id;
        block.compact = !row.expanded;
        if constexpr (!std::is_same_v<Item, TimelineGroup>) {
            block.disabled = item.isDisabled;
            block.hasHandles = row.expanded && hasResizeHandles(width);
        }
        layout.blocks.append(block);
    }
}

template <class Item>
QList<TimelineGap> gapsOf(const QList<Item>& items, double duration) {
    QList<Span> spans;
    for (const Item& item : items)
        spans.append({item.startTime, item.endTime});
    return trackGaps(spans, duration);
}

} // namespace

QRectF TimelineLayout::Block::leftHandle() const {
    return {rect.left() + handleInset - handleHitWidth / 2, rect.top(), handleHitWidth, rect.height()};
}

QRectF TimelineLayout::Block::rightHandle() const {
    return {rect.right() - handleInset - handleHitWidth / 2, rect.top(), handleHitWidth, rect.height()};
}

TimelineLayout TimelineLayout::of(const TimelineViewModel& model) {
    TimelineLayout layout;
    layout.scale = model.scale();
    layout.duration = model.duration();
    layout.width = contentWidth(layout.duration, layout.scale);
    const auto scene = model.scene();

    double y = rulerHeight;
    auto addRow = [&](TrackType track, bool expanded, double height, double contentHeight, bool canCreate,
                      const QColor& color) {
        Row row;
        row.track = track;
        row.y = y;
        row.height = height;
        row.contentHeight = contentHeight;
        row.expanded = expanded;
        row.canCreate = canCreate;
        row.color = color;
        layout.rows.append(row);
        y += height + trackSpacing;
        return layout.rows.size() - 1;
    };

    const qsizetype videoRow = addRow(TrackType::Video, true, videoTrackHeight, videoTrackHeight, false,
                                      AppColor::videoTrack());
    std::optional<qsizetype> zoomRow, layoutRow;
    const bool zoomExpanded = model.isTrackExpanded(TrackType::Zoom);
    const bool layoutExpanded = model.isTrackExpanded(TrackType::Layout);
    if (model.isZoomTrackVisible())
        zoomRow = addRow(TrackType::Zoom, zoomExpanded, zoomExpanded ? expandedTrackHeight : collapsedTrackHeight,
                         zoomExpanded ? expandedTrackHeight : collapsedContentHeight, bool(scene),
                         AppColor::zoomTrack());
    if (model.isLayoutTrackVisible())
        layoutRow = addRow(TrackType::Layout, layoutExpanded,
                           layoutExpanded ? expandedTrackHeight : collapsedTrackHeight,
                           layoutExpanded ? expandedTrackHeight : collapsedContentHeight,
                           scene && scene->cameraVideoPlaneNode(), AppColor::layoutTrack());
    layout.height = y - trackSpacing;

    layout.playheadTop = rulerHeight;
    layout.playheadHeight = timeline::playheadHeight(zoomExpanded, layoutExpanded);

    if (!scene)
        return layout;
    addBlocks(layout, layout.rows[videoRow], scene->timeline(), model.selectedVideoGroupId());
    if (zoomRow) {
        layout.rows[*zoomRow].gaps = gapsOf(scene->scenes(), layout.duration);
        addBlocks(layout, layout.rows[*zoomRow], scene->scenes(), model.selectedZoomGroupId());
    }
    if (layoutRow) {
        layout.rows[*layoutRow].gaps = gapsOf(scene->layoutGroups(), layout.duration);
        addBlocks(layout, layout.rows[*layoutRow], scene->layoutGroups(), model.selectedLayoutGroupId());
    }
    return layout;
}

TimelineLayout TimelineLayout::between(const TimelineLayout& from, const TimelineLayout& to, double progress) {
    const auto blend = [progress](double a, double b) { return a + (b - a) * progress; };
    TimelineLayout result = to;
    for (Row& row : result.rows) {
        if (const Row* start = from.row(row.track)) {
            row.y = blend(start->y, row.y);
            row.height = blend(start->height, row.height);
            row.contentHeight = blend(start->contentHeight, row.contentHeight);
            row.opacity = blend(start->opacity, row.opacity);
        } else {
            // Fades in while it moves down from its own height above its place.
            row.y -= row.height * (1 - progress);
            row.opacity *= progress;
        }
        // A spring's progress overshoots 1 a little.
        row.opacity = std::clamp(row.opacity, 0.0, 1.0);
    }
    // A row that goes (a group track goes once it holds no blocks) fades out while it moves up
    // by its height.
    for (qsizetype i = 0; i < from.rows.size(); ++i) {
        if (to.row(from.rows[i].track))
            continue;
        Row going = from.rows[i];
        going.y -= going.height * progress;
        going.opacity = std::clamp(going.opacity * (1 - progress), 0.0, 1.0);
        result.rows.insert(std::min(i, result.rows.size()), going);
    }
    for (Block& block : result.blocks) {
        const Row* row = result.row(block.track);
        block.rect.setTop(row->y + (row->height - row->contentHeight) / 2);
        block.rect.setHeight(row->contentHeight);
    }
    result.height = blend(from.height, to.height);
    result.playheadHeight = blend(from.playheadHeight, to.playheadHeight);
    return result;
}

bool TimelineLayout::rowsDifferFrom(const TimelineLayout& other) const {
    if (rows.size() != other.rows.size())
        return true;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].track != other.rows[i].track || rows[i].height != other.rows[i].height)
            return true;
    }
    return false;
}

const TimelineLayout::Row* TimelineLayout::row(TrackType track) const {
    for (const Row& candidate : rows) {
        if (candidate.track == track)
            return &candidate;
    }
    return nullptr;
}

TrackType TimelineLayout::ghostTrack(TrackType hovered, double time) const {
    const Row* hoveredRow = row(hovered);
    if (!hoveredRow || hovered == TrackType::Video || !hoveredRow->expanded || !hoveredRow->canCreate ||
        !timeline::previewStart(hoveredRow->gaps, time))
        return TrackType::None;
    return hovered;
}

const TimelineLayout::Row* TimelineLayout::rowAt(double y) const {
    for (const Row& candidate : rows) {
        if (y >= candidate.y && y < candidate.y + candidate.height)
            return &candidate;
    }
    return nullptr;
}

const TimelineLayout::Block* TimelineLayout::blockAt(QPointF point) const {
    const Block* found = nullptr;
    for (const Block& candidate : blocks) {
        if (candidate.compact || !candidate.rect.contains(point))
            continue;
        if (candidate.selected)
            return &candidate;
        found = &candidate;
    }
    return found;
}

std::optional<std::pair<const TimelineLayout::Block*, bool>> TimelineLayout::handleAt(QPointF point) const {
    for (const Block& candidate : blocks) {
        if (!candidate.hasHandles)
            continue;
        if (candidate.leftHandle().contains(point))
            return std::pair(&candidate, true);
        if (candidate.rightHandle().contains(point))
            return std::pair(&candidate, false);
    }
    return std::nullopt;
}

const TimelineLayout::Block* TimelineLayout::block(TrackType track, qsizetype index) const {
    for (const Block& candidate : blocks) {
        if (candidate.track == track && candidate.index == index)
            return &candidate;
    }
    return nullptr;
}

} // namespace qv

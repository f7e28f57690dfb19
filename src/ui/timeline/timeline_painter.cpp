#include "ui/timeline/timeline_painter.h"

#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/timeline/badge_row.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qv {

using namespace timeline;

namespace {

const QColor laneColor(0, 0, 0, 10);
constexpr double blockRadius = 4;
constexpr double videoFillInset = 1.2;

// A bar with rounded corners; bars too narrow to show their corners are plain rectangles,
// which a timeline of hundreds of blocks zoomed out to its whole length paints far faster.
void fillBar(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    if (rect.width() < 3 * radius) {
        // Whole pixels without antialiasing: a plain span fill.
        const int left = int(std::lround(rect.left()));
        const int right = std::max(left + 1, int(std::lround(rect.right())));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(left, int(std::lround(rect.top())), right - left, int(std::lround(rect.height()))),
                         color);
        painter.setRenderHint(QPainter::Antialiasing, true);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

void paintRuler(QPainter& painter, const TimelineLayout& layout, const QRectF& exposed) {
    const double height = rulerHeight;
    const RulerInterval interval = rulerInterval(layout.scale, layout.duration);
    const QFont font = fixedSizeFont(10);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // Labels reach beside their tick, so ticks a label's width either side count too.
    const QList<RulerTick> ticks =
        rulerTicks(layout.scale, layout.duration, exposed.left() - 80, exposed.right() + 80);
    for (const RulerTick& tick : ticks) {
        const double top = (tick.major ? 0.5 : 0.7) * height;
        painter.setPen(QPen(withAlpha(NamedColor::gray(), tick.major ? 0.5 : 0.3), 1));
        painter.drawLine(QPointF(tick.x + 0.5, top), QPointF(tick.x + 0.5, height));
        if (tick.major) {
            painter.setPen(NamedColor::primaryText());
            const QString label = formatRulerTime(tick.time, interval.style);
            const QSizeF size(metrics.horizontalAdvance(label), metrics.height());
            painter.drawText(rulerLabelRect(tick.x, size, layout.width), Qt::AlignCenter, label);
        }
    }
}

// Which sources the project mutes as a whole.
struct AudioMutes {
    bool system = false;
    bool microphone = false;
};

// A volume's symbol and figure, `spacing` apart; grey when dimmed.
BadgeRow volumeItems(const VolumeBadge& volume, double spacing, const QFont& font) {
    const QColor colour = volume.dimmed ? NamedColor::gray() : QColor(Qt::white);
    BadgeRow row(spacing);
    row.icon(volume.symbol, 8, colour);
    if (!volume.text.isEmpty())
        row.text(volume.text, font, colour);
    return row;
}

void paintVideoBlock(QPainter& painter, const TimelineLayout::Block& block, const TimelineGroup& segment,
                     AudioMutes mutes) {
    QColor fill;
    if (block.selected)
        fill = AppColor::selectionGreen();
    else if (segment.speed == 1.0f)
        fill = withAlpha(AppColor::videoTrack(), 0.85);
    else
        fill = withAlpha(NamedColor::orange(), 0.8);
    fillBar(painter, block.rect.adjusted(videoFillInset, 0, -videoFillInset, 0), blockRadius, fill);
    const VideoBadge badge = videoBadge(block.rect.width());
    if (badge == VideoBadge::None)
        return;
    const QString speed = speedText(segment.speed);
    const VolumeBadge system = volumeBadge(VolumeSource::System, segment.systemVolume, mutes.system, badge);
    const VolumeBadge microphone =
        volumeBadge(VolumeSource::Microphone, segment.microphoneVolume, mutes.microphone, badge);
    const QFont small = fixedSizeFont(8);
    QList<BadgeRow> rows;
    switch (badge) {
    case VideoBadge::Wide:
        rows.append(BadgeRow(4).icon(QStringLiteral("video.fill"), 8).text(speed, small));
        rows.append(BadgeRow(0).group(volumeItems(system, 4, small), 0).group(volumeItems(microphone, 4, small), 8));
        break;
    case VideoBadge::Compact:
        rows.append(BadgeRow(2).icon(QStringLiteral("video.fill"), 8).text(speed, small));
        rows.append(BadgeRow(0).group(volumeItems(system, 2, small), 0).group(volumeItems(microphone, 2, small), 6));
        break;
    case VideoBadge::Icons:
        rows.append(BadgeRow(4).icon(QStringLiteral("video.fill"), 10).text(speed, fixedSizeFont(10)));
        rows.append(BadgeRow(0).group(volumeItems(system, 0, small), 0).group(volumeItems(microphone, 0, small), 4));
        break;
    case VideoBadge::Icon:
        rows.append(BadgeRow(0).icon(QStringLiteral("video.fill"), 10));
        break;
    case VideoBadge::None:
        break;
    }
    drawRows(painter, rows, block.rect.center());
}

QColor groupBlockColor(const QColor& trackColor, const TimelineLayout::Block& block) {
    if (block.selected)
        return withAlpha(AppColor::selectionGreen(), block.disabled ? 0.6 : 1.0);
    return withAlpha(trackColor, block.disabled ? 0.25 : 0.85);
}

void paintZoomBlock(QPainter& painter, const TimelineLayout::Block& block, const TimelineZoomGroup& zoom) {
    fillBar(painter, block.rect, blockRadius, groupBlockColor(AppColor::zoomTrack(), block));
    if (blockLabel(block.rect.width()) == BlockLabel::None)
        return;
    const QFont font = fixedSizeFont(10);
    const BadgeRow level = BadgeRow(2)
                               .icon(QStringLiteral("magnifyingglass"), 10)
                               .text(zoomText(zoom.zoom), fixedSizeFont(10, QFont::Medium));
    switch (blockLabel(block.rect.width())) {
    case BlockLabel::Full: {
        const BadgeRow kind = BadgeRow(2)
                                  .icon(zoom.isManual ? QStringLiteral("hand.tap.fill") : QStringLiteral("sparkles"), 10)
                                  .text(localizedText(zoom.isManual ? "manual_zoom" : "auto_zoom"), font);
        BadgeRow(6).group(kind, 0).separator(12).group(level, 6).draw(painter, block.rect.center());
        break;
    }
    case BlockLabel::Short:
        level.draw(painter, block.rect.center());
        break;
    case BlockLabel::Icon:
        BadgeRow(0).icon(QStringLiteral("magnifyingglass"), 10).draw(painter, block.rect.center());
        break;
    case BlockLabel::None:
        break;
    }
}

void paintLayoutBlock(QPainter& painter, const TimelineLayout::Block& block, const LayoutGroup& group) {
    fillBar(painter, block.rect, blockRadius, groupBlockColor(AppColor::layoutTrack(), block));
    if (blockLabel(block.rect.width()) == BlockLabel::None)
        return;
    const LayoutMode mode = layoutMode(group.layoutType);
    const QString symbol = QString::fromLatin1(mode.symbol);
    const QString label = localizedText(mode.key);
    switch (blockLabel(block.rect.width())) {
    case BlockLabel::Full:
        BadgeRow(6).icon(symbol, 12).separator(12).text(label, fixedSizeFont(10)).draw(painter, block.rect.center());
        break;
    case BlockLabel::Short:
        BadgeRow(2).icon(symbol, 10).text(label, fixedSizeFont(10, QFont::Medium)).draw(painter, block.rect.center());
        break;
    case BlockLabel::Icon:
        BadgeRow(0).icon(symbol, 10).draw(painter, block.rect.center());
        break;
    case BlockLabel::None:
        break;
    }
}

void paintHandles(QPainter& painter, const TimelineLayout::Block& block, const TimelinePaintState& state) {
    for (const bool left : {true, false}) {
        const QRectF hit = left ? block.leftHandle() : block.rightHandle();
        const bool hovered = state.hoveredHandleBlock && state.hoveredHandleBlock->id == block.id &&
                             state.hoveredHandleIsLeft == left;
        const QRectF grip(hit.center().x() - handleGripWidth / 2, hit.center().y() - hit.height() / 4,
                          handleGripWidth, hit.height() / 2);
        painter.fillRect(grip, hovered ? QColor(Qt::white) : QColor(255, 255, 255, 128));
    }
}

void paintPreviewBlock(QPainter& painter, const TimelineLayout& layout, const TimelineLayout::Row& row, double start,
                       double visibility) {
    const PreviewBlockMetrics metrics = previewBlockMetrics(newBlockLength, layout.scale);
    const QRectF box(xForTime(start, layout.scale), row.y + (row.height - row.contentHeight) / 2, metrics.width,
                     row.contentHeight);
    // Fades in while it grows from 95 % about its centre.
    painter.save();
    painter.setOpacity(painter.opacity() * visibility);
    const double grow = 0.95 + 0.05 * visibility;
    painter.translate(box.center());
    painter.scale(grow, grow);
    painter.translate(-box.center());
    QPainterPath path;
    path.addRoundedRect(box, metrics.cornerRadius, metrics.cornerRadius);
    painter.setBrush(row.color);
    painter.setPen(QPen(row.color, metrics.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(path);
    painter.setPen(Qt::white);
    painter.setFont(fixedSizeFont(metrics.fontSize, QFont::Medium));
    painter.drawText(box, Qt::AlignCenter, localizedText("+"));
    painter.restore();
}

const char* emptyHintKey(TrackType track) {
    switch (track) {
    case TrackType::Zoom:
        return "Click to create new zoom block";
    case TrackType::Layout:
        return "Click to create new layout block";
    default:
        return nullptr;
    }
}

// A track without blocks is always shown expanded: a group track has only its hint, in the
// middle of the visible part; the video track has nothing.
void paintEmptyRow(QPainter& painter, const TimelineLayout& layout, const TimelineLayout::Row& row,
                   const TimelinePaintState& state) {
    const char* hint = emptyHintKey(row.track);
    if (!hint)
        return;
    const double w = state.visibleWidth;
    const double centre = std::max(w / 2, std::min(layout.width - w / 2, state.visibleLeft + w / 2));
    painter.setFont(fixedSizeFont(14, QFont::Medium));
    painter.setPen(withAlpha(NamedColor::gray(), row.canCreate ? 1.0 : 0.5));
    painter.drawText(QRectF(centre - 300, row.y, 600, row.height), Qt::AlignCenter, localizedText(hint));
}

} // namespace

LayoutMode layoutMode(LayoutGroupType type) {
    switch (type) {
    case LayoutGroupType::Normal:
        return {"default", "video"};
    case LayoutGroupType::Closed:
        return {"closed", "video.slash"};
    case LayoutGroupType::Fullscreen:
        return {"fullscreen", "video.fill"};
    case LayoutGroupType::Base:
        break;
    }
    return {"base", "video.circle"};
}

void paintTimeline(QPainter& painter, const TimelineLayout& layout, const TimelineViewModel& model,
                   const TimelinePaintState& state, const QRectF& exposed) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintRuler(painter, layout, exposed);

    const auto scene = model.scene();
    const QList<TimelineGroup> segments = scene ? scene->timeline() : QList<TimelineGroup>{};
    const QList<TimelineZoomGroup> zooms = scene ? scene->scenes() : QList<TimelineZoomGroup>{};
    const QList<LayoutGroup> layouts = scene ? scene->layoutGroups() : QList<LayoutGroup>{};
    const AudioMutes mutes{scene && scene->isSystemAudioMuted(), scene && scene->isMicrophoneMuted()};

    for (const TimelineLayout::Row& row : layout.rows) {
        painter.setOpacity(row.opacity);
        const QRectF lane(exposed.left(), row.y, exposed.width(), row.height);
        painter.fillRect(lane, laneColor);
        const qsizetype items = row.track == TrackType::Video ? segments.size()
                                : row.track == TrackType::Zoom ? zooms.size()
                                                               : layouts.size();
        if (items == 0)
            paintEmptyRow(painter, layout, row, state);
    }

    // Selected blocks last, so that they lie above their neighbours.
    for (const bool selectedPass : {false, true}) {
        for (const TimelineLayout::Block& block : layout.blocks) {
            if (block.selected != selectedPass || !block.rect.intersects(exposed))
                continue;
            const TimelineLayout::Row* row = layout.row(block.track);
            painter.setOpacity(row->opacity);
            if (block.compact) {
                fillBar(painter, block.rect, 3, withAlpha(row->color, row->canCreate ? 0.8 : 0.4));
                continue;
            }
            switch (block.track) {
            case TrackType::Video:
                if (contains(segments, block.index))
                    paintVideoBlock(painter, block, segments[block.index], mutes);
                break;
            case TrackType::Zoom:
                if (contains(zooms, block.index))
                    paintZoomBlock(painter, block, zooms[block.index]);
                break;
            case TrackType::Layout:
                if (contains(layouts, block.index))
                    paintLayoutBlock(painter, block, layouts[block.index]);
                break;
            case TrackType::None:
                break;
            }
            if (block.hasHandles)
                paintHandles(painter, block, state);
        }
    }

    // The ghost block where a click would make a new one.
    if (state.ghost && state.ghost->visibility > 0) {
        if (const TimelineLayout::Row* row = layout.row(state.ghost->track)) {
            painter.setOpacity(row->opacity);
            paintPreviewBlock(painter, layout, *row, state.ghost->startTime, state.ghost->visibility);
        }
    }

    painter.setOpacity(1);

    // Playheads: the main one at the playback position (which lastTime keeps while the
    // pointer scrubs), the preview one under the pointer.
    const double mainTime = state.activePlayHead == PlayHeadType::Preview
                                ? model.lastTime()
                                : std::min(model.currentTime(), model.duration());
    const QRectF mainLine(xForTime(mainTime, layout.scale), layout.playheadTop, 2, layout.playheadHeight);
    if (state.activePlayHead == PlayHeadType::Preview) {
        const QRectF previewLine(xForTime(std::min(layout.duration, state.previewTime), layout.scale),
                                 layout.playheadTop, 2, layout.playheadHeight);
        painter.fillRect(previewLine, NamedColor::orange());
    }
    painter.fillRect(mainLine, NamedColor::red());
}

} // namespace qv

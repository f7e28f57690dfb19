// The timeline view from the keyboard and for assistive tools: a focus on a track or a block that
// the arrows move, and keys that act there as the pointer does, through the same calls.

#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/focus_ring.h"
#include "ui/common/own_keys.h"
#include "ui/timeline/timeline_view.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace qv {

using namespace timeline;

namespace {

bool isKeyboardKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Menu:
    case Qt::Key_F10: return true;
    default: return false;
    }
}

QString trackName(TrackType track) {
    switch (track) {
    case TrackType::Video: return localizedText("video_track");
    case TrackType::Zoom: return localizedText("缩放轨道");
    case TrackType::Layout: return localizedText("布局轨道");
    case TrackType::None: break;
    }
    return {};
}

} // namespace

// --- Focus ----------------------------------------------------------------------------------

QList<TimelineView::KeyFocus> TimelineView::keyPlaces() const {
    QList<KeyFocus> places;
    for (const TimelineLayout::Row& row : m_layout.rows) {
        places.append({row.track, {}});
        for (const TimelineLayout::Block& block : m_layout.blocks)
            if (block.track == row.track)
                places.append({row.track, block.id});
    }
    return places;
}

const TimelineLayout::Block* TimelineView::blockOf(const KeyFocus& place) const {
    if (place.blockId.isEmpty())
        return nullptr;
    for (const TimelineLayout::Block& block : m_layout.blocks)
        if (block.track == place.track && block.id == place.blockId)
            return &block;
    return nullptr;
}

TimelineView::KeyFocus TimelineView::placeOnTrack(TrackType track, double time) const {
    // The block under the time, else the nearest one, else the track itself. A block that ends
    // at the time lies just short of it: the one that starts there is under it.
    constexpr double endSlack = 1e-6;
    const TimelineLayout::Block* nearest = nullptr;
    double nearestDistance = 0;
    for (const TimelineLayout::Block& block : m_layout.blocks) {
        if (block.track != track)
            continue;
        const double distance = time < block.startTime  ? block.startTime - time
                                : time >= block.endTime ? time - block.endTime + endSlack
                                                        : 0;
        if (!nearest || distance < nearestDistance) {
            nearest = &block;
            nearestDistance = distance;
        }
    }
    return {track, nearest ? nearest->id : QString()};
}

void TimelineView::setKeyFocus(const KeyFocus& focus) {
    if (focus == m_keyFocus)
        return;
    m_keyFocus = focus;
    // Moving onto a group track opens it as the pointer over it does.
    if (hasFocus())
        setHoveredRow(focus.track);
    if (const TimelineLayout::Block* block = keyFocusBlock()) {
        QScrollBar* bar = horizontalScrollBar();
        const double width = viewport()->width();
        if (block->rect.left() < visibleLeft())
            bar->setValue(int(std::floor(block->rect.left())));
        else if (block->rect.right() > visibleLeft() + width)
            bar->setValue(int(std::ceil(std::min(block->rect.right() - width, block->rect.left()))));
    }
    viewport()->update();
    announceFocusedCell(*this, focusedAccessibleCell());
}

void TimelineView::keepKeyFocus() {
    if (m_keyFocus.track == TrackType::None || keyFocusBlock())
        return;
    const KeyFocus was = m_keyFocus;
    if (!m_layout.row(m_keyFocus.track)) {
        m_keyFocus = m_layout.rows.isEmpty() ? KeyFocus{} : KeyFocus{m_layout.rows.first().track, {}};
    } else {
        // A block cut in two or gone, or one made on the focused track: the keyboard stays on the
        // block under the playhead, or on the track.
        const double time = m_model.currentTime();
        m_keyFocus.blockId.clear();
        for (const TimelineLayout::Block& block : m_layout.blocks)
            if (block.track == m_keyFocus.track && block.startTime <= time && time < block.endTime)
                m_keyFocus.blockId = block.id;
    }
    if (m_keyFocus != was)
        announceFocusedCell(*this, focusedAccessibleCell());
}

void TimelineView::moveKeyFocusAlong(int step) {
    QList<const TimelineLayout::Block*> blocks;
    for (const TimelineLayout::Block& block : m_layout.blocks)
        if (block.track == m_keyFocus.track)
            blocks.append(&block);
    if (blocks.isEmpty())
        return;
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const auto* a, const auto* b) { return a->startTime < b->startTime; });
    qsizetype at = -1;
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (blocks[i]->id == m_keyFocus.blockId)
            at = i;
    // From the track itself the first step lands on the block at that end.
    const qsizetype last = blocks.size() - 1;
    const qsizetype next = at < 0 ? (step > 0 ? 0 : last) : std::clamp<qsizetype>(at + step, 0, last);
    setKeyFocus({m_keyFocus.track, blocks[next]->id});
}

void TimelineView::moveKeyFocusAcross(int step) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_layout.rows.size(); ++i)
        if (m_layout.rows[i].track == m_keyFocus.track)
            at = i;
    const qsizetype next = std::clamp<qsizetype>(at + step, 0, m_layout.rows.size() - 1);
    if (next == at || next < 0)
        return;
    const TimelineLayout::Block* from = keyFocusBlock();
    setKeyFocus(placeOnTrack(m_layout.rows[next].track, from ? from->startTime : m_model.currentTime()));
}

void TimelineView::activateKeyFocus() {
    if (const TimelineLayout::Block* block = keyFocusBlock()) {
        const TimelineLayout::Block clicked = *block;
        clickBlock(clicked, QPointF(xForTime(clicked.startTime, m_model.scale()), clicked.rect.center().y()));
        keepKeyFocus();
    } else if (const TimelineLayout::Row* row = m_layout.row(m_keyFocus.track)) {
        const TrackType track = row->track;
        const auto blocksOnTrack = [this, track] {
            return std::ranges::count(m_layout.blocks, track, &TimelineLayout::Block::track);
        };
        const auto before = blocksOnTrack();
        clickBackground(QPointF(xForTime(m_model.currentTime(), m_model.scale()), row->y + row->height / 2));
        // The keyboard goes on with the block the press made.
        if (blocksOnTrack() > before)
            setKeyFocus(placeOnTrack(track, m_model.currentTime()));
    }
    viewport()->update();
}

// --- Keys -----------------------------------------------------------------------------------

bool TimelineView::event(QEvent* event) {
    // The arrows, Return and the menu keys are the timeline's while it has the focus; Space only
    // while the keyboard brought it here (after a click Space plays).
    if (keepOwnKey(*this, event, isKeyboardKey))
        return true;
    // Delete and Backspace remove the selection, a command of the window's that asks the focus
    // first. With nothing selected, the block the keyboard brought the cursor to is selected then,
    // so the key removes it as its menu says; a block the user clicked stays the one removed.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const TimelineLayout::Block* block = keyFocusBlock();
        const bool nothingSelected = m_model.selectedZoomGroupId().isEmpty() &&
                                     m_model.selectedLayoutGroupId().isEmpty() && m_model.selectedVideoGroupId().isEmpty();
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && key->modifiers() == Qt::NoModifier &&
            block && !block->selected && nothingSelected && hasKeyboardFocus(*this))
            m_model.select(block->index, block->track);
    }
    return QAbstractScrollArea::event(event);
}

void TimelineView::keyPressEvent(QKeyEvent* event) {
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_F10 && !shiftF10) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (m_keyFocus.track == TrackType::None)
        keepKeyFocus();
    switch (event->key()) {
    case Qt::Key_Left: moveKeyFocusAlong(-1); break;
    case Qt::Key_Right: moveKeyFocusAlong(1); break;
    case Qt::Key_Up: moveKeyFocusAcross(-1); break;
    case Qt::Key_Down: moveKeyFocusAcross(1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: activateKeyFocus(); break;
    // The menu key reaches contextMenuEvent from the window system; Shift+F10 comes here.
    case Qt::Key_F10: {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), event->modifiers());
        contextMenuEvent(&menu);
        break;
    }
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void TimelineView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (m_keyFocus.track == TrackType::None || !m_layout.row(m_keyFocus.track))
        m_keyFocus = placeOnTrack(TrackType::Video, m_model.currentTime());
    keepKeyFocus();
    viewport()->update();
    // After the widget's own focus event, which the focus change sends once this returns.
    QMetaObject::invokeMethod(this, [this] { announceFocusedCell(*this, focusedAccessibleCell()); },
                              Qt::QueuedConnection);
}

void TimelineView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The track the keyboard opened closes again unless the pointer holds it.
    if (!viewport()->underMouse())
        setHoveredRow(TrackType::None);
    viewport()->update();
}

// --- Assistive tools ------------------------------------------------------------------------

int TimelineView::accessibleCellCount() const {
    return int(keyPlaces().size());
}

QString TimelineView::accessibleCellName(int index) const {
    const QList<KeyFocus> places = keyPlaces();
    if (index < 0 || index >= places.size())
        return {};
    const KeyFocus& place = places[index];
    if (place.blockId.isEmpty())
        return trackName(place.track);
    const TimelineLayout::Block* block = blockOf(place);
    const auto scene = m_model.scene();
    if (!block || !scene)
        return {};
    const QString start = formatPlaybackTime(block->startTime);
    const QString end = formatPlaybackTime(block->endTime);
    QString name;
    switch (block->track) {
    case TrackType::Zoom:
        if (contains(scene->scenes(), block->index)) {
            const auto& zoom = scene->scenes()[block->index];
            name = localizedFormat(zoom.isManual ? "timeline_manual_zoom_block_name" : "timeline_auto_zoom_block_name",
                                   {QString::number(zoom.zoom, 'f', 1), start, end});
        }
        break;
    case TrackType::Layout:
        if (contains(scene->layoutGroups(), block->index))
            name = localizedFormat("timeline_layout_block_name",
                                   {localizedText(layoutMode(scene->layoutGroups()[block->index].layoutType).key),
                                    start, end});
        break;
    case TrackType::Video: name = localizedFormat("timeline_clip_name", {start, end}); break;
    case TrackType::None: break;
    }
    // A disabled block is drawn pale; the name says what the paleness shows.
    if (block->disabled && !name.isEmpty())
        return localizedFormat("timeline_disabled_block_name", {name});
    return name;
}

QRect TimelineView::accessibleCellRect(int index) const {
    const QList<KeyFocus> places = keyPlaces();
    if (index < 0 || index >= places.size())
        return {};
    const KeyFocus& place = places[index];
    QRectF content;
    if (const TimelineLayout::Block* block = blockOf(place))
        content = block->rect;
    else if (const TimelineLayout::Row* row = m_layout.row(place.track))
        content = row->rect(m_layout.width);
    return content.translated(viewport()->pos() - QPointF(visibleLeft(), 0)).toAlignedRect();
}

bool TimelineView::isAccessibleCellSelected(int index) const {
    const QList<KeyFocus> places = keyPlaces();
    const TimelineLayout::Block* block = index >= 0 && index < places.size() ? blockOf(places[index]) : nullptr;
    return block && block->selected;
}

int TimelineView::focusedAccessibleCell() const {
    return int(keyPlaces().indexOf(m_keyFocus));
}

void TimelineView::pressAccessibleCell(int index) {
    const QList<KeyFocus> places = keyPlaces();
    if (index < 0 || index >= places.size())
        return;
    setKeyFocus(places[index]);
    activateKeyFocus();
}

void TimelineView::retranslate() {
    setAccessibleName(localizedText("timeline_name"));
}

} // namespace qv

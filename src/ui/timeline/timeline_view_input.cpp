// The timeline view's pointer, wheel and pinch handling.

#include "base/settings_keys.h"
#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "editing/zoom_commands.h"
#include "scene/preview_audio_player.h"
#include "scene/scene3d.h"
#include "ui/timeline/block_menus.h"
#include "ui/timeline/scissors_cursor.h"
#include "ui/timeline/timeline_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace qv {

using namespace timeline;

namespace {

// Ctrl+wheel: one notch (120) is a tenth of magnification.
constexpr double wheelNotchMagnification = 0.1;
// A pinch step smaller than this leaves the scale alone.
constexpr double scaleEpsilon = 0.001;
// The zoom of a block made by a click.
constexpr float newZoomLevel = 2.0f;

} // namespace

// --- Pointer --------------------------------------------------------------------------------

void TimelineView::seek(double x) {
    const double time = timeForX(x, m_model.scale(), m_model.duration());
    m_model.setCurrentTime(time);
    m_model.setLastTime(time);
    setActivePlayHead(PlayHeadType::Main);
    const bool wasPlaying = m_model.isPlaying();
    if (const auto scene = m_model.scene()) {
        if (PreviewAudioPlayer* player = scene->mixedAudioPlayer()) {
            player->seek(time);
            if (wasPlaying)
                player->play();
        }
    }
    viewport()->update();
}

void TimelineView::hover(QPointF content) {
    const TimelineLayout::Row* row = m_layout.rowAt(content.y());
    setHoveredRow(row ? row->track : TrackType::None);
    if (m_model.isPlaying())
        return;
    const double throttle = SettingsKeys::throttleInterval.read();
    if (throttle > 0) {
        const double since = double(m_lastHoverUpdate.nsecsElapsed()) / 1e6;
        if (since < throttle) {
            // Dropping the move would leave the playhead short of where the pointer stops.
            m_pendingHover = content;
            if (!m_pendingHoverTimer.isActive())
                m_pendingHoverTimer.start(int(std::ceil(throttle - since)));
            return;
        }
    }
    showHoverAt(content);
}

void TimelineView::showHoverAt(QPointF content) {
    m_pendingHover.reset();
    m_pendingHoverTimer.stop();
    m_lastHoverUpdate.restart();
    setActivePlayHead(PlayHeadType::Preview);
    setPreviewTime(timeForX(content.x(), m_model.scale(), m_model.duration()));
    // The preview shows the frame under the pointer; lastTime keeps the playback position.
    m_model.setCurrentTime(m_previewTime);
    viewport()->update();
}

void TimelineView::endHover() {
    m_pendingHover.reset();
    m_pendingHoverTimer.stop();
    setHoveredRow(TrackType::None);
    if (m_hoveredHandle) {
        m_hoveredHandle.reset();
        viewport()->update();
    }
    if (m_model.isPlaying() || m_activePlayHead == PlayHeadType::Main)
        return;
    setActivePlayHead(PlayHeadType::Main);
    m_model.setCurrentTime(m_model.lastTime());
    setPreviewTime(m_model.lastTime());
    viewport()->update();
}

void TimelineView::setHoveredRow(TrackType track) {
    if (track == m_hoveredRow)
        return;
    if (m_hoveredRow != TrackType::None)
        m_model.setHoveredTrack(m_hoveredRow, false);
    m_hoveredRow = track;
    if (track != TrackType::None)
        m_model.setHoveredTrack(track, true);
}

void TimelineView::updateCursor(QPointF content) {
    const TimelineLayout::Block* block = m_layout.blockAt(content);
    const auto handle = m_layout.handleAt(content);
    std::optional<std::pair<QString, bool>> hovered;
    if (handle)
        hovered = std::pair(handle->first->id, handle->second);
    if (hovered != m_hoveredHandle) {
        m_hoveredHandle = hovered;
        viewport()->update();
    }
    if (handle)
        viewport()->setCursor(Qt::SizeHorCursor);
    else if (block && block->track == TrackType::Video && m_model.isInCuttingMode()) {
        if (!m_scissorsCursor)
            m_scissorsCursor = makeScissorsCursor();
        viewport()->setCursor(*m_scissorsCursor);
    }
    else
        viewport()->unsetCursor();
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPointF content = contentPoint(event->position());
    // A click right after a throttled move acts where the pointer is (C then cuts there).
    if (m_pendingHover && !m_model.isPlaying())
        showHoverAt(*m_pendingHover);
    m_pressPoint = content;
    m_drag.reset();
    m_pressedBlock.reset();
    if (const auto handle = m_layout.handleAt(content)) {
        m_pressedBlock = *handle->first;
        m_drag.emplace(m_model, *handle->first,
                       handle->second ? BlockDrag::Kind::ResizeLeft : BlockDrag::Kind::ResizeRight, content);
    } else if (const TimelineLayout::Block* block = m_layout.blockAt(content)) {
        m_pressedBlock = *block;
        if (block->track != TrackType::Video)
            m_drag.emplace(m_model, *block, BlockDrag::Kind::Move, content);
    }
    event->accept();
}

// Qt sends the second press of a quick pair as a double-click, which the scroll area ignores: it is
// a press like any other here.
void TimelineView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF content = contentPoint(event->position());
    if (m_pressPoint && (event->buttons() & Qt::LeftButton)) {
        if (m_drag)
            m_drag->moveTo(content);
        return;
    }
    hover(content);
    updateCursor(content);
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressPoint) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const QPointF content = contentPoint(event->position());
    const QPointF press = *m_pressPoint;
    m_pressPoint.reset();
    const bool dragged = m_drag && m_drag->finish(content);
    m_drag.reset();
    const std::optional<TimelineLayout::Block> block = std::move(m_pressedBlock);
    m_pressedBlock.reset();
    if (dragged || std::fabs(content.x() - press.x()) >= dragThreshold)
        return;
    if (block)
        clickBlock(*block, content);
    else
        clickBackground(content);
}

void TimelineView::clickBlock(const TimelineLayout::Block& block, QPointF content) {
    // A click anywhere on the content seeks, a block included; the block then acts.
    seek(content.x());
    if (m_model.isInCuttingMode()) {
        // Cuts at the playhead, whichever segment or block it lies in; layout blocks do not cut.
        if (block.track == TrackType::Video)
            m_model.cutTimeline(m_model.currentTime());
        else if (block.track == TrackType::Zoom)
            m_model.cutZoomRange(block.id, m_model.currentTime());
        return;
    }
    m_model.select(block.index, block.track);
}

void TimelineView::clickBackground(QPointF content) {
    const TimelineLayout::Row* row = m_layout.rowAt(content.y());
    seek(content.x());
    if (!row || !row->expanded || !row->canCreate || row->track == TrackType::Video)
        return;
    const auto start = previewStart(row->gaps, timeForX(content.x(), m_model.scale(), m_model.duration()));
    if (!start)
        return;
    if (row->track == TrackType::Zoom) {
        const auto scene = m_model.scene();
        if (EditHistoryManager* history = m_model.editHistoryManager(); scene && history)
            history->execute(std::make_shared<AddSceneCommand>(scene.get(), &m_model, *start, newBlockLength,
                                                               newZoomLevel));
    } else {
        m_model.addLayout(LayoutGroupType::Fullscreen, *start, newBlockLength);
    }
}

void TimelineView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu key and Shift+F10 open the menu of the block the keyboard is on.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (const TimelineLayout::Block* block = keyFocusBlock())
            openBlockMenu(*block, viewport()->mapToGlobal(viewportPoint(block->rect.bottomLeft()).toPoint()));
        return;
    }
    if (const TimelineLayout::Block* block = m_layout.blockAt(contentPoint(event->pos())))
        openBlockMenu(*block, event->globalPos());
}

void TimelineView::openBlockMenu(const TimelineLayout::Block& block, const QPoint& globalPos) {
    const auto scene = m_model.scene();
    if (!scene)
        return;
    std::unique_ptr<QMenu> menu;
    switch (block.track) {
    case TrackType::Video:
        if (contains(scene->timeline(), block.index))
            menu.reset(makeVideoBlockMenu(m_model, scene->timeline()[block.index], block.index, this));
        break;
    case TrackType::Zoom:
        if (contains(scene->scenes(), block.index))
            menu.reset(makeZoomBlockMenu(m_model, scene->scenes()[block.index], block.index, this));
        break;
    case TrackType::Layout:
        if (contains(scene->layoutGroups(), block.index))
            menu.reset(makeLayoutBlockMenu(m_model, scene->layoutGroups()[block.index], block.index, this));
        break;
    case TrackType::None:
        break;
    }
    if (menu)
        menu->exec(globalPos);
}

void TimelineView::leaveEvent(QEvent* event) {
    endHover();
    QAbstractScrollArea::leaveEvent(event);
}

// --- Zoom and scroll ------------------------------------------------------------------------

void TimelineView::pinchChanged(double magnification) {
    if (!m_isPinchStarted) {
        m_baseScale = m_model.scale();
        m_model.updateLastPreviewOffset(visibleLeft());
        m_isPinchStarted = true;
    }
    const double proposed = pinchScale(magnification, m_baseScale, m_model.minScale(), m_model.maxScale());
    QMetaObject::invokeMethod(
        this,
        [this, proposed] {
            if (std::fabs(proposed - m_model.scale()) > scaleEpsilon)
                m_model.setScale(proposed);
        },
        Qt::QueuedConnection);
}

void TimelineView::pinchEnded() {
    if (!m_isPinchStarted)
        return;
    m_isPinchStarted = false;
    m_baseScale = 1.0;
    m_wheelMagnification = 1.0;
    m_nativeMagnification = 1.0;
    m_model.updateLastPreviewOffset(visibleLeft());
}

void TimelineView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        m_wheelMagnification += event->angleDelta().y() / 120.0 * wheelNotchMagnification;
        m_wheelMagnification = std::max(0.05, m_wheelMagnification);
        pinchChanged(m_wheelMagnification);
        m_wheelPinchEnd.start();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool TimelineView::viewportEvent(QEvent* event) {
    // The scroll area hands the viewport's leave to no handler of its own: the pointer going
    // onto the scroll bar below the tracks leaves the content all the same.
    if (event->type() == QEvent::Leave)
        endHover();
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_nativeMagnification = 1.0;
            break;
        case Qt::ZoomNativeGesture:
            m_nativeMagnification += gesture->value();
            pinchChanged(m_nativeMagnification);
            break;
        case Qt::EndNativeGesture:
            pinchEnded();
            break;
        default:
            break;
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace qv

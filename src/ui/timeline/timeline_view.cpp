#include "ui/timeline/timeline_view.h"

#include "base/settings_keys.h"
#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "editing/zoom_commands.h"
#include "scene/preview_audio_player.h"
#include "scene/scene3d.h"
#include "ui/timeline/block_menus.h"
#include "ui/timeline/scissors_cursor.h"
#include "ui/timeline/timeline_painter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace qv {

using namespace timeline;

namespace {

// Ctrl+wheel: one notch (120) is a tenth of magnification; the gesture ends after this pause.
constexpr double wheelNotchMagnification = 0.1;
constexpr int wheelPinchEndMilliseconds = 300;
// A pinch step smaller than this leaves the scale alone.
constexpr double scaleEpsilon = 0.001;
// The zoom of a block made by a click.
constexpr float newZoomLevel = 2.0f;

} // namespace

TimelineView::TimelineView(TimelineViewModel& model, QWidget* parent) : QAbstractScrollArea(parent), m_model(model) {
    setObjectName(QStringLiteral("timelineView"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->grabGesture(Qt::PinchGesture);
    setFocusPolicy(Qt::ClickFocus);
    m_lastHoverUpdate.start();

    m_wheelPinchEnd.setSingleShot(true);
    m_wheelPinchEnd.setInterval(wheelPinchEndMilliseconds);
    connect(&m_wheelPinchEnd, &QTimer::timeout, this, &TimelineView::pinchEnded);

    const auto redraw = [this] {
        relayout();
        viewport()->update();
    };
    connect(&m_model, &TimelineViewModel::changed, this, [this, redraw] {
        watchScene();
        redraw();
    });
    for (const auto signal :
         {&TimelineViewModel::currentTimeChanged, &TimelineViewModel::lastTimeChanged,
          &TimelineViewModel::selectedZoomGroupIdChanged, &TimelineViewModel::selectedLayoutGroupIdChanged,
          &TimelineViewModel::selectedVideoGroupIdChanged, &TimelineViewModel::hoveredTrackTypeChanged,
          &TimelineViewModel::currentExpandedTrackChanged, &TimelineViewModel::isZoomTrackEnabledChanged,
          &TimelineViewModel::isLayoutTrackEnabledChanged, &TimelineViewModel::isInCuttingModeChanged})
        connect(&m_model, signal, this, redraw);
    connect(&m_model, &TimelineViewModel::durationChanged, this, [this, redraw] {
        redraw();
        updateScrollRange();
    });
    connect(&m_model, &TimelineViewModel::scaleChanged, this, [this, redraw] {
        redraw();
        updateScrollRange();
        keepPlayheadInPlace();
    });
    // Playback starts from the main playhead, even while the pointer scrubs.
    connect(&m_model, &TimelineViewModel::isPlayingChanged, this, [this] {
        if (!m_model.isPlaying())
            return;
        m_activePlayHead = PlayHeadType::Main;
        m_model.setCurrentTime(m_model.lastTime());
        m_previewTime = m_model.lastTime();
        viewport()->update();
    });
    // Leaving the application leaves no track in its hovered state.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            setHoveredRow(TrackType::None);
    });
    watchScene();
    relayout();
}

void TimelineView::watchScene() {
    const auto scene = m_model.scene();
    if (scene.get() == m_watchedScene.data())
        return;
    if (m_watchedScene)
        disconnect(m_watchedScene, nullptr, this, nullptr);
    m_watchedScene = scene.get();
    if (!scene)
        return;
    for (const auto signal : {&Scene3D::scenesChanged, &Scene3D::timelineChanged, &Scene3D::layoutGroupsChanged})
        connect(scene.get(), signal, this, [this] {
            relayout();
            viewport()->update();
        });
}

void TimelineView::relayout() {
    m_layout = TimelineLayout::of(m_model);
    updateGeometry();
}

double TimelineView::visibleLeft() const {
    return horizontalScrollBar()->value();
}

QPointF TimelineView::contentPoint(QPointF viewportPoint) const {
    return viewportPoint + QPointF(visibleLeft(), 0);
}

QPointF TimelineView::viewportPoint(QPointF contentPoint) const {
    return contentPoint - QPointF(visibleLeft(), 0);
}

QSize TimelineView::sizeHint() const {
    return {800, minimumSizeHint().height()};
}

QSize TimelineView::minimumSizeHint() const {
    return {200, int(std::ceil(m_layout.height)) + horizontalScrollBar()->sizeHint().height()};
}

void TimelineView::updateScrollRange() {
    QScrollBar* bar = horizontalScrollBar();
    const int overflow = int(std::ceil(std::max(0.0, m_layout.width - viewport()->width())));
    bar->setRange(0, overflow);
    bar->setPageStep(std::max(1, viewport()->width()));
    bar->setSingleStep(20);
}

void TimelineView::keepPlayheadInPlace() {
    horizontalScrollBar()->setValue(
        int(std::lround(xForTime(m_model.currentTime(), m_model.scale()) - m_model.lastPreviewOffset())));
}

// --- Painting -------------------------------------------------------------------------------

void TimelineView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    painter.translate(-visibleLeft(), 0);
    TimelinePaintState state;
    state.activePlayHead = m_activePlayHead;
    state.previewTime = m_previewTime;
    state.cuttingMode = m_model.isInCuttingMode();
    if (m_hoveredHandle) {
        for (const TimelineLayout::Block& block : m_layout.blocks) {
            if (block.id == m_hoveredHandle->first && block.hasHandles)
                state.hoveredHandleBlock = &block;
        }
        state.hoveredHandleIsLeft = m_hoveredHandle->second;
    }
    state.visibleLeft = visibleLeft();
    state.visibleWidth = viewport()->width();
    paintTimeline(painter, m_layout, m_model, state, QRectF(event->rect()).translated(visibleLeft(), 0));
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void TimelineView::scrollContentsBy(int, int) {
    viewport()->update();
}

void TimelineView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(event);
}

// --- Pointer --------------------------------------------------------------------------------

void TimelineView::seek(double x) {
    const double time = timeForX(x, m_model.scale(), m_model.duration());
    m_model.setCurrentTime(time);
    m_model.setLastTime(time);
    m_activePlayHead = PlayHeadType::Main;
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
        if (double(m_lastHoverUpdate.nsecsElapsed()) / 1e6 < throttle)
            return;
        m_lastHoverUpdate.restart();
    }
    m_activePlayHead = PlayHeadType::Preview;
    m_previewTime = timeForX(content.x(), m_model.scale(), m_model.duration());
    // The preview shows the frame under the pointer; lastTime keeps the playback position.
    m_model.setCurrentTime(m_previewTime);
    viewport()->update();
}

void TimelineView::endHover() {
    setHoveredRow(TrackType::None);
    if (m_hoveredHandle) {
        m_hoveredHandle.reset();
        viewport()->update();
    }
    if (m_model.isPlaying() || m_activePlayHead == PlayHeadType::Main)
        return;
    m_activePlayHead = PlayHeadType::Main;
    m_model.setCurrentTime(m_model.lastTime());
    m_previewTime = m_model.lastTime();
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
    else if (block && block->track == TrackType::Video && m_model.isInCuttingMode())
        viewport()->setCursor(makeScissorsCursor());
    else
        viewport()->unsetCursor();
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPointF content = contentPoint(event->position());
    m_pressPoint = content;
    m_drag.reset();
    m_pressedBlock.reset();
    if (const auto handle = m_layout.handleAt(content)) {
        m_pressedBlock = *handle->first;
        m_drag.emplace(m_model, *handle->first,
                       handle->second ? BlockDrag::Kind::ResizeLeft : BlockDrag::Kind::ResizeRight, content.x());
    } else if (const TimelineLayout::Block* block = m_layout.blockAt(content)) {
        m_pressedBlock = *block;
        if (block->track != TrackType::Video)
            m_drag.emplace(m_model, *block, BlockDrag::Kind::Move, content.x());
    }
    event->accept();
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF content = contentPoint(event->position());
    if (m_pressPoint && (event->buttons() & Qt::LeftButton)) {
        if (m_drag)
            m_drag->moveTo(content.x());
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
    const bool dragged = m_drag && m_drag->finish(content.x());
    m_drag.reset();
    const std::optional<TimelineLayout::Block> block = std::move(m_pressedBlock);
    m_pressedBlock.reset();
    if (dragged || std::fabs(content.x() - press.x()) >= dragThreshold)
        return;
    if (block)
        clickBlock(*block);
    else
        clickBackground(content);
}

void TimelineView::clickBlock(const TimelineLayout::Block& block) {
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
    const QPointF content = contentPoint(event->pos());
    const TimelineLayout::Block* block = m_layout.blockAt(content);
    const auto scene = m_model.scene();
    if (!block || !scene)
        return;
    std::unique_ptr<QMenu> menu;
    switch (block->track) {
    case TrackType::Video:
        if (contains(scene->timeline(), block->index))
            menu.reset(makeVideoBlockMenu(m_model, scene->timeline()[block->index], block->index, this));
        break;
    case TrackType::Zoom:
        if (contains(scene->scenes(), block->index))
            menu.reset(makeZoomBlockMenu(m_model, scene->scenes()[block->index], block->index, this));
        break;
    case TrackType::Layout:
        if (contains(scene->layoutGroups(), block->index))
            menu.reset(makeLayoutBlockMenu(m_model, scene->layoutGroups()[block->index], block->index, this));
        break;
    case TrackType::None:
        break;
    }
    if (menu)
        menu->exec(event->globalPos());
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
    // A purely vertical wheel scrolls the timeline sideways.
    const QPoint delta = event->angleDelta();
    if (delta.x() == 0 && delta.y() != 0) {
        QWheelEvent sideways(event->position(), event->globalPosition(), QPoint(event->pixelDelta().y(), 0),
                             QPoint(delta.y(), 0), event->buttons(), event->modifiers(), event->phase(),
                             event->inverted());
        QApplication::sendEvent(horizontalScrollBar(), &sideways);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool TimelineView::viewportEvent(QEvent* event) {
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

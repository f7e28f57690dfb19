#include "ui/timeline/timeline_view.h"

#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/focus_ring.h"
#include "ui/common/motion_curves.h"
#include "ui/common/own_keys.h"
#include "ui/common/vertical_wheel_capture.h"
#include "ui/timeline/timeline_painter.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <utility>

namespace qv {

using namespace timeline;

namespace {

// A Ctrl+wheel gesture ends after this pause.
constexpr int wheelPinchEndMilliseconds = 300;
// A track expands or collapses (and one comes or goes with its blocks) on this spring.
constexpr SpringParameters trackRowSpring{1, 400, 35};
// A group track switched on or off in the track menu comes or goes over this time, ease-in-out.
constexpr int trackSwitchMilliseconds = 300;
// The ghost block's start follows the pointer on this one.
constexpr SpringParameters ghostStartSpring{1, 200, 25};
// The ghost block fades and grows in, and out with the preview playhead, on this one.
constexpr SpringParameters ghostVisibilitySpring{1, 250, 28};
// The keyboard's ring around a block follows the block's corners.
constexpr double focusedBlockRadius = 6;

} // namespace

TimelineView::GhostStart::GhostStart(TrackType track, QObject* parent)
    : track(track), motion(ghostStartSpring, parent) {}

TimelineView::TimelineView(TimelineViewModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(model), m_rowMotion(trackRowSpring, this), m_zoomSwitchMotion(this),
      m_layoutSwitchMotion(this), m_zoomGhostStart(TrackType::Zoom, this), m_layoutGhostStart(TrackType::Layout, this),
      m_ghostVisibility(ghostVisibilitySpring, this) {
    setObjectName(QStringLiteral("timelineView"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->grabGesture(Qt::PinchGesture);
    setFocusPolicy(Qt::StrongFocus);
    registerAccessibleGrid();
    // Space picks a block only where Tab brought the keyboard; after a click it plays.
    followKeyboardFocus();
    retranslate();
    // A plain vertical wheel scrolls the timeline sideways.
    VerticalWheelCapture::install(this);
    m_lastHoverUpdate.start();
    m_pendingHoverTimer.setSingleShot(true);
    connect(&m_pendingHoverTimer, &QTimer::timeout, this, [this] {
        if (const auto pending = std::exchange(m_pendingHover, std::nullopt))
            hover(*pending);
    });

    // Named for whoever drives their clocks.
    m_rowMotion.setObjectName(QStringLiteral("trackRowMotion"));
    m_zoomSwitchMotion.setObjectName(QStringLiteral("zoomTrackSwitchMotion"));
    m_layoutSwitchMotion.setObjectName(QStringLiteral("layoutTrackSwitchMotion"));
    for (QVariantAnimation* motion : {&m_zoomSwitchMotion, &m_layoutSwitchMotion}) {
        motion->setStartValue(0.0);
        motion->setEndValue(1.0);
        motion->setDuration(trackSwitchMilliseconds);
        motion->setEasingCurve(easeInOutCurve());
        connect(motion, &QVariantAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    }
    m_zoomGhostStart.motion.setObjectName(QStringLiteral("zoomGhostStartMotion"));
    m_layoutGhostStart.motion.setObjectName(QStringLiteral("layoutGhostStartMotion"));
    m_ghostVisibility.setObjectName(QStringLiteral("ghostVisibilityMotion"));
    for (SpringValueAnimation* motion :
         {&m_rowMotion, &m_zoomGhostStart.motion, &m_layoutGhostStart.motion, &m_ghostVisibility})
        connect(motion, &QVariantAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));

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
         {&TimelineViewModel::selectedZoomGroupIdChanged, &TimelineViewModel::selectedLayoutGroupIdChanged,
          &TimelineViewModel::selectedVideoGroupIdChanged, &TimelineViewModel::currentExpandedTrackChanged})
        connect(&m_model, signal, this, redraw);
    connect(&m_model, &TimelineViewModel::isZoomTrackEnabledChanged, this, [this] {
        relayout(&m_zoomSwitchMotion);
        viewport()->update();
    });
    connect(&m_model, &TimelineViewModel::isLayoutTrackEnabledChanged, this, [this] {
        relayout(&m_layoutSwitchMotion);
        viewport()->update();
    });
    // The playheads, the ghost block and the pointer only repaint: every playback tick moves
    // the playhead.
    for (const auto signal : {&TimelineViewModel::currentTimeChanged, &TimelineViewModel::lastTimeChanged,
                              &TimelineViewModel::hoveredTrackTypeChanged, &TimelineViewModel::isInCuttingModeChanged})
        connect(&m_model, signal, viewport(), qOverload<>(&QWidget::update));
    connect(&m_model, &TimelineViewModel::hoveredTrackTypeChanged, this, &TimelineView::updateGhost);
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
        setActivePlayHead(PlayHeadType::Main);
        m_model.setCurrentTime(m_model.lastTime());
        setPreviewTime(m_model.lastTime());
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

void TimelineView::setActivePlayHead(PlayHeadType playHead) {
    if (playHead == m_activePlayHead)
        return;
    m_activePlayHead = playHead;
    m_ghostVisibility.animateTo(playHead == PlayHeadType::Preview ? 1.0 : 0.0);
}

void TimelineView::setPreviewTime(double time) {
    m_previewTime = time;
    followPreviewTime();
}

void TimelineView::followPreviewTime() {
    for (GhostStart* ghost : {&m_zoomGhostStart, &m_layoutGhostStart}) {
        const TimelineLayout::Row* row = m_layout.row(ghost->track);
        const std::optional<double> start = row ? previewStart(row->gaps, m_previewTime) : std::nullopt;
        if (!start) {
            ghost->motion.stop();
            ghost->placed = false;
        } else if (ghost->placed) {
            ghost->motion.animateTo(*start);
        } else {
            // Out of no gap there is nowhere to spring from.
            ghost->motion.jumpTo(*start);
            ghost->placed = true;
        }
    }
    updateGhost();
}

void TimelineView::updateGhost() {
    const TrackType track = m_layout.ghostTrack(m_model.hoveredTrackType(), m_previewTime);
    if (track == m_ghostTrack)
        return;
    m_ghostTrack = track;
    // A block that shows, here or on another track, comes in from transparent and 95 % of its
    // size; one that goes is gone at once.
    m_ghostVisibility.jumpTo(0);
    if (track != TrackType::None)
        m_ghostVisibility.animateTo(m_activePlayHead == PlayHeadType::Preview ? 1.0 : 0.0);
    viewport()->update();
}

const TimelineView::GhostStart* TimelineView::ghostStart(TrackType track) const {
    switch (track) {
    case TrackType::Zoom:
        return &m_zoomGhostStart;
    case TrackType::Layout:
        return &m_layoutGhostStart;
    default:
        return nullptr;
    }
}

std::optional<GhostBlock> TimelineView::ghostBlock() const {
    const GhostStart* start = ghostStart(m_ghostTrack);
    if (!start || !start->placed)
        return std::nullopt;
    return GhostBlock{m_ghostTrack, start->motion.value(), m_ghostVisibility.value()};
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
    // The video blocks' badges show which sources are muted.
    for (const auto signal : {&Scene3D::isMicrophoneMutedChanged, &Scene3D::isSystemAudioMutedChanged})
        connect(scene.get(), signal, this, [this] { viewport()->update(); });
}

void TimelineView::relayout(QVariantAnimation* motion) {
    TimelineLayout next = TimelineLayout::of(m_model);
    if (isVisible() && next.rowsDifferFrom(m_layout)) {
        m_rowsFrom = shownLayout();
        m_rowsMotion->stop();
        m_rowsMotion = motion ? motion : &m_rowMotion;
        if (m_rowsMotion == &m_rowMotion) {
            m_rowMotion.jumpTo(0);
            m_rowMotion.animateTo(1);
        } else {
            m_rowsMotion->start();
        }
    }
    const bool heightChanged = next.height != m_layout.height;
    m_layout = std::move(next);
    if (heightChanged)
        updateGeometry();
    // The gaps may have changed under the pointer.
    followPreviewTime();
    keepKeyFocus();
    // A block disabled, or its zoom made manual, stays where it is and reads otherwise.
    const int focused = focusedAccessibleCell();
    const QString name = accessibleCellName(focused);
    if (m_keyFocus == m_namedFocus && name != m_focusedName && hasFocus())
        announceCellName(*this, focused);
    m_namedFocus = m_keyFocus;
    m_focusedName = name;
}

TimelineLayout TimelineView::shownLayout() const {
    if (m_rowsMotion->state() == QAbstractAnimation::Stopped)
        return m_layout;
    return TimelineLayout::between(m_rowsFrom, m_layout, m_rowsMotion->currentValue().toDouble());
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
    state.ghost = ghostBlock();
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
    const TimelineLayout shown = shownLayout();
    paintTimeline(painter, shown, m_model, state, QRectF(event->rect()).translated(visibleLeft(), 0));
    if (!hasFocus())
        return;
    // Around the focused block, or along the visible part of the focused track.
    for (const TimelineLayout::Block& block : shown.blocks)
        if (!m_keyFocus.blockId.isEmpty() && block.track == m_keyFocus.track && block.id == m_keyFocus.blockId) {
            const double ring = focusRingWidth;
            paintFocusRing(painter, block.rect.adjusted(-ring, -ring, ring, ring), focusedBlockRadius);
            return;
        }
    if (const TimelineLayout::Row* row = shown.row(m_keyFocus.track))
        paintFocusRing(painter, QRectF(visibleLeft(), row->y, viewport()->width(), row->height), focusedBlockRadius);
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void TimelineView::scrollContentsBy(int, int) {
    viewport()->update();
}

void TimelineView::hideEvent(QHideEvent* event) {
    // A drag cut short leaves the block where it began and records nothing.
    if (m_drag)
        m_drag->cancel();
    m_drag.reset();
    m_pressPoint.reset();
    m_pressedBlock.reset();
    QAbstractScrollArea::hideEvent(event);
}

void TimelineView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

} // namespace qv

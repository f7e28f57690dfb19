#pragma once

#include "ui/common/accessible_grid.h"
#include "ui/common/spring_value_animation.h"
#include "ui/timeline/block_drag.h"
#include "ui/timeline/timeline_layout.h"
#include "ui/timeline/timeline_painter.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace qv {

class Scene3D;
class TimelineViewModel;

// The timeline's scrolling content: ruler, tracks and playheads, drawn over a virtual width of
// duration × 100 × scale points (only the exposed part is painted). A click seeks, the pointer
// scrubs a preview playhead, Ctrl+wheel or a pinch zooms around the playhead, blocks are
// selected, dragged, resized, cut and open their menus; a click into a free gap of a group
// track makes a new block there.
// From the keyboard it is one Tab stop with a focus of its own on a track or a block: the arrows
// move it, Space and Return act as a click there, the menu key opens the block's menu. Assistive
// tools see each track and block as an item.
class TimelineView : public QAbstractScrollArea, public AccessibleGrid {
    Q_OBJECT

public:
    explicit TimelineView(TimelineViewModel& model, QWidget* parent = nullptr);

    const TimelineLayout& layout() const { return m_layout; }
    PlayHeadType activePlayHead() const { return m_activePlayHead; }
    double previewTime() const { return m_previewTime; }
    // The layout as drawn now, on its way to layout() while the rows move.
    TimelineLayout shownLayout() const;
    // The ghost block as drawn now, when a track shows one.
    std::optional<GhostBlock> ghostBlock() const;
    // The content x at the viewport's left edge.
    double visibleLeft() const;
    // Content coordinates of a viewport point and back.
    QPointF contentPoint(QPointF viewportPoint) const;
    QPointF viewportPoint(QPointF contentPoint) const;

    // One step of a pinch or of Ctrl+wheel: `magnification` is the cumulative factor since the
    // gesture began (1 at its start).
    void pinchChanged(double magnification);
    void pinchEnded();

    // Where the keyboard is: a track, and on it a block (by id) or, with none, the track itself.
    struct KeyFocus {
        TrackType track = TrackType::None;
        QString blockId;
        bool operator==(const KeyFocus&) const = default;
    };
    const KeyFocus& keyFocus() const { return m_keyFocus; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int accessibleCellCount() const override;
    QString accessibleCellName(int index) const override;
    QRect accessibleCellRect(int index) const override;
    bool isAccessibleCellSelected(int index) const override;
    int focusedAccessibleCell() const override;
    void pressAccessibleCell(int index) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setActivePlayHead(PlayHeadType playHead);
    // Rows that stand differently move into place on `motion`: a track's switch on its own
    // ease-in-out, everything else on the expand spring.
    void relayout(QVariantAnimation* motion = nullptr);
    void setPreviewTime(double time);
    // Each group track's ghost start springs toward where a block would start at the preview time.
    void followPreviewTime();
    // A ghost block that shows on a track fades and grows in.
    void updateGhost();
    void updateScrollRange();
    void keepPlayheadInPlace();
    void watchScene();
    void seek(double x);
    void hover(QPointF content);
    void showHoverAt(QPointF content);
    void endHover();
    void setHoveredRow(TrackType track);
    void clickBlock(const TimelineLayout::Block& block, QPointF content);
    void clickBackground(QPointF content);
    void updateCursor(QPointF content);
    void openBlockMenu(const TimelineLayout::Block& block, const QPoint& globalPos);

    // The keyboard's places in order: each track, then its blocks.
    QList<KeyFocus> keyPlaces() const;
    const TimelineLayout::Block* blockOf(const KeyFocus& place) const;
    const TimelineLayout::Block* keyFocusBlock() const { return blockOf(m_keyFocus); }
    void setKeyFocus(const KeyFocus& focus);
    // After the blocks changed: the focused block when it is still there, else the block of its
    // track under the playhead, else the track.
    void keepKeyFocus();
    KeyFocus placeOnTrack(TrackType track, double time) const;
    void moveKeyFocusAlong(int step);
    void moveKeyFocusAcross(int step);
    // Space or Return: a click on the focused block, or into the track's gap at the playhead.
    void activateKeyFocus();
    void retranslate();

    TimelineViewModel& m_model;
    QPointer<Scene3D> m_watchedScene;
    TimelineLayout m_layout;
    KeyFocus m_keyFocus;
    // The focused place and its name as the last layout read them: a change of name is told.
    KeyFocus m_namedFocus;
    QString m_focusedName;

    PlayHeadType m_activePlayHead = PlayHeadType::Main;
    double m_previewTime = 0;
    QElapsedTimer m_lastHoverUpdate;
    // A move inside the throttle interval: shown once the interval is over, so the playhead ends
    // under the pointer where it stopped.
    std::optional<QPointF> m_pendingHover;
    QTimer m_pendingHoverTimer;
    TrackType m_hoveredRow = TrackType::None;
    std::optional<std::pair<QString, bool>> m_hoveredHandle; // block id, left edge

    // The press in progress: where, and what it may become.
    std::optional<QPointF> m_pressPoint;
    std::optional<BlockDrag> m_drag;
    std::optional<TimelineLayout::Block> m_pressedBlock;

    bool m_isPinchStarted = false;
    double m_baseScale = 1.0;
    double m_wheelMagnification = 1.0;
    double m_nativeMagnification = 1.0;
    QTimer m_wheelPinchEnd;
    // Drawn once: the pointer is set on every move over a video block in cutting mode.
    std::optional<QCursor> m_scissorsCursor;
    // Tracks shown, hidden, expanded or collapsed move into place from this layout (progress 0 … 1)
    // on one of the motions below, the one that started last.
    TimelineLayout m_rowsFrom;
    SpringValueAnimation m_rowMotion;
    QVariantAnimation m_zoomSwitchMotion;
    QVariantAnimation m_layoutSwitchMotion;
    QVariantAnimation* m_rowsMotion = &m_rowMotion;
    // Per group track: where its ghost block starts; absent while the preview time lies in none
    // of the track's gaps.
    struct GhostStart {
        GhostStart(TrackType track, QObject* parent);
        TrackType track;
        SpringValueAnimation motion;
        bool placed = false;
    };
    GhostStart m_zoomGhostStart;
    GhostStart m_layoutGhostStart;
    const GhostStart* ghostStart(TrackType track) const;
    TrackType m_ghostTrack = TrackType::None;
    SpringValueAnimation m_ghostVisibility; // 0 hidden … 1 shown
};

} // namespace qv

#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace qv {

class PlaybackControls;
class TimelineView;
class TimelineViewModel;
class TrackVisibilityButton;

// The editor's timeline area: a toolbar (track visibility, playback controls, the cut tool,
// zoom out, the scale slider, zoom in, the scale readout) over the scrolling timeline. It
// fits the timeline to its width when it appears, keeps the view model's scale limits, and
// pauses playback when it is hidden (not when its window is minimized). The preview clock's
// "TimeUpdate" ticks move the playhead through the view model while playing.
class TimelinePanel : public QWidget {
    Q_OBJECT

public:
    explicit TimelinePanel(TimelineViewModel& model, QWidget* parent = nullptr);

    // The scale limits for the current width and duration; each call stores the limits it
    // computes into the view model when the width is usable.
    double minimumScale();
    double maximumScale();
    // The toolbar's actions.
    void zoomOut();
    void zoomIn();
    void toggleCuttingMode();

    TimelineView* timelineView() const { return m_view; }
    PlaybackControls* playbackControls() const { return m_playback; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void widthChanged();
    void refreshScaleControls();
    void sliderMoved(int position);

    TimelineViewModel& m_model;
    TrackVisibilityButton* m_visibility = nullptr;
    PlaybackControls* m_playback = nullptr;
    QToolButton* m_cut = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_readout = nullptr;
    TimelineView* m_view = nullptr;
    bool m_updatingSlider = false;
    bool m_appeared = false; // shown once: a window's restore from its icon then changes nothing
};

} // namespace qv

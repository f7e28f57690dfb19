#pragma once

#include <QWidget>

class QLabel;
class QShortcut;
class QToolButton;

namespace qv {

class ShortcutHoverPopover;
class TimelineViewModel;

// The transport of the timeline: the playhead time, jump to start, play or pause, jump to the
// end, and the duration. Space, with or without modifiers, toggles playback while the window
// is active and no text field has the keyboard focus, nor a control that Tab brought it to
// (Space presses that); resting the pointer on the play/pause button shows that key.
class PlaybackControls : public QWidget {
    Q_OBJECT

public:
    explicit PlaybackControls(TimelineViewModel& model, QWidget* parent = nullptr);

    // The play/pause button's action, also Space's.
    void togglePlayback();

    QToolButton& playPauseButton() const { return *m_playPause; }
    ShortcutHoverPopover& playPauseHover() const { return *m_playPauseHover; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();

    TimelineViewModel& m_model;
    QLabel* m_time = nullptr;
    QLabel* m_duration = nullptr;
    QToolButton* m_start = nullptr;
    QToolButton* m_playPause = nullptr;
    QToolButton* m_end = nullptr;
    ShortcutHoverPopover* m_playPauseHover = nullptr;
    QShortcut* m_space = nullptr;
};

} // namespace qv

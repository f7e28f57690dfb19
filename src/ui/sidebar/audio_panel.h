#pragma once

#include <QWidget>

class QLabel;

namespace qv {

class SidebarSwitchRow;
class TimelineViewModel;

// The sidebar's audio page: one switch per recorded track (microphone, system audio) that
// mutes or unmutes the whole track as one undo step. Muting changes only the track's flag:
// the segments' own volumes stay for when it sounds again. A track that was recorded but whose
// file is missing or cannot be read has a note saying so instead of its switch; a recording
// without audio shows only a note.
class AudioPanel : public QWidget {
    Q_OBJECT

public:
    explicit AudioPanel(TimelineViewModel& model, QWidget* parent = nullptr);

    SidebarSwitchRow* microphoneRow() const { return m_microphoneRow; }
    SidebarSwitchRow* systemAudioRow() const { return m_systemRow; }
    QLabel* noAudioNote() const { return m_noAudio; }
    QLabel* lostAudioNote() const { return m_lostAudio; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();

    TimelineViewModel& m_model;
    QLabel* m_title = nullptr;
    SidebarSwitchRow* m_microphoneRow = nullptr;
    SidebarSwitchRow* m_systemRow = nullptr;
    QLabel* m_noAudio = nullptr;
    QLabel* m_lostAudio = nullptr;
};

} // namespace qv

#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace qv {

class BarButton;
class RecordEngine;
class ElapsedTimeView;

// The narrow floating bar at the left edge of the recorded display while a recording runs:
// elapsed time, stop, pause or continue, and delete (cancel). It only forwards the commands to
// the recording engine, which closes it when a stop has finished or a cancel has run. Once the bar
// is active, Tab moves among its buttons and Space or Return presses the focused one.
class RecordingControlBar : public QWidget {
    Q_OBJECT

public:
    explicit RecordingControlBar(const QString& initialTime, RecordEngine& engine, QWidget* parent = nullptr);

    BarButton* stopButton() const { return m_stop; }
    BarButton* pauseButton() const { return m_pause; }
    BarButton* deleteButton() const { return m_delete; }
    QString timeText() const { return m_time; }

    // The pieces of an elapsed-time text shown as hours, minutes and seconds; fewer than three
    // mean the text is shown as it is, on one line.
    static QStringList timePieces(const QString& text);
    // The unit letter of a localised unit name: "h", "m" or "s" for the localised "hour",
    // "minute", "second"; else the name's first character.
    static QString unitLetter(const QString& label);

    void stop();
    void togglePause();
    void cancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void retranslate();
    void tick();
    void updatePauseButton();
    void engineStateChanged();

    RecordEngine& m_engine;
    QString m_time;
    BarButton* m_stop;
    BarButton* m_pause;
    BarButton* m_delete;
    QLabel* m_timeCaption;
    ElapsedTimeView* m_timeView;
    QTimer m_timer;
    QPoint m_dragOffset;
};

} // namespace qv

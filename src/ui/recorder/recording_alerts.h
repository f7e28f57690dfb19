#pragma once

#include "base/error.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace qv {

class RecordEngine;
class RecordingStarter;

// An alert that comes while the recording control bar is up (the storage question, a source
// that drops out): it stands beside the bar, never over its Stop, Pause or clock; it blocks no
// window, so Stop stays at hand while it is up; and it is registered with the bar's identifier
// as its prefix, so the capture leaves it out of the video and its clicks out of the input files.
class ControlBarAlert : public QMessageBox {
    Q_OBJECT

public:
    explicit ControlBarAlert(const QString& text);

    // Where an alert whose frame is `frame` large goes on the display's `available` area: its
    // middle, or where that would cover the bar, beside the bar (right of it, else left of it,
    // else below or above), a little apart.
    static QPoint placeClearOf(const QRect& bar, const QSize& frame, const QRect& available);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_registered = false;
};

// The alerts the recording engine asks for: too little free space before a start (its four
// answers go back through the starter), and a microphone that cannot be opened during a
// recording (offering the desktop's sound settings), titled for what happened to it; and, when
// nothing on the desktop opens the recording folder or the sound settings they offer, one that
// says so. None blocks the event loop, and all stand clear of the control bar (ControlBarAlert).
class RecordingAlerts : public QObject {
    Q_OBJECT

public:
    // Installs these alerts and the failure alerts (RecordingFailureAlerts) on the shared engine
    // once; called by the application at start-up.
    static void install();
    RecordingAlerts(RecordEngine& engine, RecordingStarter& starter, QObject* parent = nullptr);

    QMessageBox* storageWarning() const { return m_storageWarning; }
    QMessageBox* microphoneAlert() const { return m_microphoneAlert; }
    QMessageBox* notOpenedAlert() const { return m_notOpenedAlert; }

    void showStorageWarning(const QString& availableSpace, const QString& threshold);
    void showMicrophoneAlert(const Error& error);
    // Nothing opened the folder at `path` (missing: it is not there and could not be made), or,
    // without a path, the sound settings.
    void showNotOpened(const QString& path, bool missing);

private:
    RecordEngine& m_engine;
    RecordingStarter& m_starter;
    QPointer<QMessageBox> m_storageWarning;
    QPointer<QMessageBox> m_microphoneAlert;
    QPointer<QMessageBox> m_notOpenedAlert;
};

} // namespace qv

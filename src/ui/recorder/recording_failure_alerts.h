#pragma once

#include "base/error.h"
#include "recording/recording_source.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <optional>

namespace qv {

class RecordEngine;

// Tells the user what went wrong with a recording and what of it was kept:
// - a source that drops out while recording (camera, system audio, input events): the recording
//   goes on with the others, which the alert names; the microphone has its own alert
//   (RecordingAlerts);
// - a recording stopped by a failure (a full disk, a failing writer, a capture that ended): what
//   was recorded until then is kept and opens in the editor;
// - a finished recording with problems not told yet, or a part lost (one that got nothing before
//   the stop);
// - a start that failed, or a recording without a picture of the screen on disk: nothing was
//   recorded.
// The alerts of a stopped or finished recording name the parts kept, then each part lost with its
// own cause (RecordedPart).
// Each failure is told by its kind in the chosen language; its English message is logged.
// Alerts never block the event loop. Those shown during a recording are ControlBarAlerts: beside
// the control bar, blocking none of it, and left out of the recording.
class RecordingFailureAlerts : public QObject {
    Q_OBJECT

public:
    explicit RecordingFailureAlerts(RecordEngine& engine, QObject* parent = nullptr);

    // The alerts on screen, oldest first.
    QList<QMessageBox*> alerts() const;

    // What the folder lacks of the recorded input, each said in a paragraph: events its stop
    // could not save (written from their journal at the next start), cursor shapes lost.
    static QStringList inputNotKept(const QString& projectDirectory);
    // The folder's file system has (next to) no space left.
    static bool isDiskFull(const QString& directory);

private:
    void sourceFailed(const QString& source, const Error& error);
    void recordingFailed(const Error& error);
    void recordingFinished(const QString& projectDirectory, const QList<Error>& problems, const QList<RecordedPart>& parts);
    void checkFailedStart();
    QStringList runningParts() const;
    QMessageBox* showAlert(const QString& title, const QStringList& paragraphs, bool duringRecording);

    RecordEngine& m_engine;
    // A failure waiting for its stop; a start that failed has none.
    std::optional<Error> m_pendingFailure;
    QList<Error> m_toldProblems;
    QSet<QString> m_failedSources;
    QList<QPointer<QMessageBox>> m_alerts;
};

} // namespace qv

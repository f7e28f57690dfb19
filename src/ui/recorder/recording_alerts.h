#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace qv {

class RecordEngine;
class RecordingStarter;

// A localised text used as a format: its "%1", "%2"… (or, in order, "%@") take the arguments.
QString localizedFormat(const char* key, const QStringList& arguments);

// The alerts the recording engine asks for: too little free space before a start (its four
// answers go back through the starter), and a microphone that cannot be opened during a
// recording (offering the desktop's sound settings). Neither blocks the event loop.
class RecordingAlerts : public QObject {
    Q_OBJECT

public:
    // Installs these alerts and the failure alerts (RecordingFailureAlerts) on the shared engine
    // once; called by the application at start-up.
    static void install();
    RecordingAlerts(RecordEngine& engine, RecordingStarter& starter, QObject* parent = nullptr);

    QMessageBox* storageWarning() const { return m_storageWarning; }
    QMessageBox* microphoneAlert() const { return m_microphoneAlert; }

    void showStorageWarning(const QString& availableSpace, const QString& threshold);
    void showMicrophoneAlert();
    // The desktop's sound settings, when one of the known ones is installed.
    static bool openSoundSettings();

private:
    RecordEngine& m_engine;
    RecordingStarter& m_starter;
    QPointer<QMessageBox> m_storageWarning;
    QPointer<QMessageBox> m_microphoneAlert;
};

} // namespace qv

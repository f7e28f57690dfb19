#pragma once

#include "base/expected.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace qv {

// A microphone as the device lists show it.
struct AudioInputDevice {
    // The PulseAudio source name: stable across restarts, what AudioCaptureSettings::deviceId takes.
    QString id;
    // The description the desktop shows ("Built-in Audio Analog Stereo").
    QString name;

    friend bool operator==(const AudioInputDevice&, const AudioInputDevice&) = default;
};

// The microphones of the sound server (its sources, without the monitors of its outputs), kept
// up to date. Lives on the thread that creates it (the main thread); its signals are emitted
// there, once the server has told of a change.
class PulseAudioDeviceList : public QObject {
    Q_OBJECT

public:
    explicit PulseAudioDeviceList(QObject* parent = nullptr);
    ~PulseAudioDeviceList() override;

    // Connects, reads the current list (waiting for it) and follows changes from then on. A
    // lost server is connected to again every few seconds until it is back.
    Status start();
    void stop();
    // The server went away after start() and has not come back yet.
    bool isServerLost() const { return m_serverLost; }

    // In the server's order.
    QList<AudioInputDevice> devices() const { return m_devices; }
    // The server's default source when it is one of devices(); empty otherwise.
    QString defaultDeviceId() const { return m_defaultDeviceId; }

signals:
    // After a change of the list; added and removed in no particular order. A device whose
    // description changed is removed and added. Losing the server removes every device
    // (isServerLost() is then true); its return adds them again.
    void devicesChanged(const QList<AudioInputDevice>& added, const QList<AudioInputDevice>& removed);
    void defaultDeviceChanged(const QString& deviceId);

private:
    struct Snapshot;
    class Watcher;
    void apply(const Snapshot& snapshot, bool announce);
    Status connectToServer(bool announce);
    void reconnect();

    std::unique_ptr<Watcher> m_watcher;
    QTimer m_reconnectTimer;
    bool m_serverLost = false;
    QList<AudioInputDevice> m_devices;
    QString m_defaultDeviceId;
};

} // namespace qv

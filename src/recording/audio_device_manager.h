#pragma once

#include "platform/audio/pulse_audio_device_list.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace qv {

// A microphone as the device lists show it: its PulseAudio source name and description.
using AudioDevice = AudioInputDevice;

// The settings of the microphone and system-audio choice.
namespace AudioSettingsKey {
// The microphone the recorder opens (a PulseAudio source name); no default.
inline const QString micDeviceID = QStringLiteral("micDeviceID");
// The recorder windows' choice, restored at launch.
inline const QString selectedMicrophoneID = QStringLiteral("selectedMicrophoneID");
inline const QString isMicrophoneEnabled = QStringLiteral("isMicrophoneEnabled");
inline const QString isSystemAudioEnabled = QStringLiteral("isSystemAudioEnabled");
} // namespace AudioSettingsKey

// Which microphone the user chose ("micDeviceID", read afresh for every recording) and which
// microphones the sound server has.
class AudioDeviceManager {
public:
    static AudioDeviceManager& shared();

    // Every microphone of the sound server now (its sources, not the monitors of its outputs),
    // in the server's order; empty when the server cannot be reached.
    QList<AudioDevice> availableDevices() const;
    // The microphone stored under "micDeviceID" when the server has it now (exact comparison);
    // none when nothing is stored or the device is gone. No other device is tried.
    std::optional<AudioDevice> selectedDevice() const;
    // The same, but a sound server that cannot be asked is a failure, so a refusal can be told
    // (isAudioAccessDenied()).
    Expected<std::optional<AudioDevice>> lookUpSelectedDevice() const;
    std::optional<QString> selectedDeviceID() const;
    // Stores the id under "micDeviceID", or removes the key for none.
    void setSelectedDeviceID(const std::optional<QString>& id);
};

} // namespace qv

Q_DECLARE_METATYPE(qv::AudioInputDevice)

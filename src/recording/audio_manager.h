#pragma once

#include "recording/audio_device_manager.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace qv {

// The recorder windows' microphone list and choice, and the system-audio switch. Remembers the
// choice ("selectedMicrophoneID", "isMicrophoneEnabled", "isSystemAudioEnabled"; the chosen
// device also goes to "micDeviceID" for the recorder), follows microphones being plugged in and
// out, and announces every change with "AudioDidChange" and "AudioDevicesDidChange". Lives on
// the main thread.
class AudioManager : public QObject {
    Q_OBJECT

public:
    enum class AudioMode { none, microphoneOnly, systemAudioOnly, both };

    static AudioManager& shared();
    // Reads the server's microphones (announcing them all as added), then the stored choice.
    explicit AudioManager(AudioDeviceManager& devices = AudioDeviceManager::shared(), QObject* parent = nullptr);
    ~AudioManager() override;

    std::optional<AudioDevice> selectedMicrophone() const { return m_selectedMicrophone; }
    bool isMicrophoneEnabled() const { return m_isMicrophoneEnabled; }
    bool isSystemAudioEnabled() const { return m_isSystemAudioEnabled; }
    QList<AudioDevice> availableMicrophones() const { return m_availableMicrophones; }
    AudioMode audioMode() const;

    // Called with the mode after every change of the switches.
    std::function<void(AudioMode)> onModeChange;

    // Chooses a microphone and switches it on; none switches it off.
    void selectMicrophone(const std::optional<AudioDevice>& device);
    // Takes the server's list anew; announces what came and went, and switches the microphone
    // off when the chosen one was unplugged (not when the whole sound server went away).
    void refreshMicrophones();
    void toggleSystemAudio();
    void setSystemAudioEnabled(bool enabled);

    void saveSettings() const;
    void loadSettings();

private:
    void notifyModeChange() const;
    void postAudioDidChange();
    void postDevicesDidChange(const QList<AudioDevice>& added, const QList<AudioDevice>& removed);

    AudioDeviceManager& m_devices;
    PulseAudioDeviceList m_deviceList;
    std::optional<AudioDevice> m_selectedMicrophone;
    bool m_isMicrophoneEnabled = false;
    bool m_isSystemAudioEnabled = false;
    QList<AudioDevice> m_availableMicrophones;
};

} // namespace qv

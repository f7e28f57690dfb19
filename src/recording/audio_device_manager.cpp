#include "recording/audio_device_manager.h"

#include "base/logging.h"
#include "base/settings_keys.h"

namespace qv {

AudioDeviceManager& AudioDeviceManager::shared() {
    static AudioDeviceManager manager;
    return manager;
}

QList<AudioDevice> AudioDeviceManager::availableDevices() const {
    PulseAudioDeviceList list;
    if (const Status started = list.start(); !started) {
        QV_LOG_WARNING("The microphones cannot be listed: {}", started.error().message);
        return {};
    }
    return list.devices();
}

std::optional<QString> AudioDeviceManager::selectedDeviceID() const {
    const QVariant stored = UserDefaults::value(AudioSettingsKey::micDeviceID);
    if (!stored.isValid() || stored.toString().isEmpty())
        return std::nullopt;
    return stored.toString();
}

std::optional<AudioDevice> AudioDeviceManager::selectedDevice() const {
    const std::optional<QString> id = selectedDeviceID();
    if (!id)
        return std::nullopt;
    for (const AudioDevice& device : availableDevices())
        if (device.id == *id)
            return device;
    return std::nullopt;
}

void AudioDeviceManager::setSelectedDeviceID(const std::optional<QString>& id) {
    if (id)
        UserDefaults::setValue(AudioSettingsKey::micDeviceID, *id);
    else
        UserDefaults::removeValue(AudioSettingsKey::micDeviceID);
}

} // namespace qv

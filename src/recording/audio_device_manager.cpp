#include "recording/audio_device_manager.h"

#include "base/logging.h"
#include "base/settings_keys.h"

namespace qv {

AudioDeviceManager& AudioDeviceManager::shared() {
    static AudioDeviceManager manager;
    return manager;
}

namespace {

Expected<QList<AudioDevice>> listDevices() {
    PulseAudioDeviceList list;
    if (const Status started = list.start(); !started)
        return started.error();
    return list.devices();
}

void warnUnlisted(const Error& error) {
    QV_LOG_WARNING("The microphones cannot be listed: {}", error.message);
}

} // namespace

QList<AudioDevice> AudioDeviceManager::availableDevices() const {
    const Expected<QList<AudioDevice>> devices = listDevices();
    if (!devices) {
        warnUnlisted(devices.error());
        return {};
    }
    return *devices;
}

std::optional<QString> AudioDeviceManager::selectedDeviceID() const {
    const QVariant stored = UserDefaults::value(AudioSettingsKey::micDeviceID);
    if (!stored.isValid() || stored.toString().isEmpty())
        return std::nullopt;
    return stored.toString();
}

std::optional<AudioDevice> AudioDeviceManager::selectedDevice() const {
    const Expected<std::optional<AudioDevice>> device = lookUpSelectedDevice();
    if (!device) {
        warnUnlisted(device.error());
        return std::nullopt;
    }
    return *device;
}

Expected<std::optional<AudioDevice>> AudioDeviceManager::lookUpSelectedDevice() const {
    const std::optional<QString> id = selectedDeviceID();
    if (!id)
        return std::optional<AudioDevice>();
    const Expected<QList<AudioDevice>> devices = listDevices();
    if (!devices)
        return devices.error();
    for (const AudioDevice& device : *devices)
        if (device.id == *id)
            return std::optional<AudioDevice>(device);
    return std::optional<AudioDevice>();
}

void AudioDeviceManager::setSelectedDeviceID(const std::optional<QString>& id) {
    if (id)
        UserDefaults::setValue(AudioSettingsKey::micDeviceID, *id);
    else
        UserDefaults::removeValue(AudioSettingsKey::micDeviceID);
}

} // namespace qv

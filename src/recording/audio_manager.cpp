#include "recording/audio_manager.h"

#include "base/logging.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "recording/device_list_difference.h"

#include <cstdio>

namespace qv {
namespace {

QVariant deviceList(const QList<AudioDevice>& devices) {
    return QVariant::fromValue(devices);
}

bool storedFlag(const QString& key) {
    return UserDefaults::value(key).toString() == QLatin1String("true");
}

} // namespace

AudioManager& AudioManager::shared() {
    static AudioManager* const manager = new AudioManager;
    return *manager;
}

AudioManager::AudioManager(AudioDeviceManager& devices, QObject* parent) : QObject(parent), m_devices(devices) {
    connect(&m_deviceList, &PulseAudioDeviceList::devicesChanged, this, [this] { refreshMicrophones(); });
    if (const Status started = m_deviceList.start(); !started)
        QV_LOG_WARNING("Microphones are not followed: {}", started.error().message);
    refreshMicrophones();
    loadSettings();
}

AudioManager::~AudioManager() = default;

AudioManager::AudioMode AudioManager::audioMode() const {
    if (m_isMicrophoneEnabled && m_isSystemAudioEnabled)
        return AudioMode::both;
    if (m_isMicrophoneEnabled)
        return AudioMode::microphoneOnly;
    return m_isSystemAudioEnabled ? AudioMode::systemAudioOnly : AudioMode::none;
}

void AudioManager::selectMicrophone(const std::optional<AudioDevice>& device) {
    // On Linux a microphone needs no permission of its own: opening it is the test.
    m_selectedMicrophone = device;
    m_isMicrophoneEnabled = device.has_value();
    m_devices.setSelectedDeviceID(device ? std::optional(device->id) : std::nullopt);
    notifyModeChange();
    saveSettings();
    postAudioDidChange();
    QStringList names;
    for (const AudioDevice& available : m_availableMicrophones)
        names.append(available.name);
    const QString summary = QStringLiteral("当前麦克风状态：\n- 选中的麦克风: %1\n- 麦克风已启用: %2\n- 可用麦克风列表: %3")
                                .arg(device ? device->name : QStringLiteral("无"),
                                     m_isMicrophoneEnabled ? QStringLiteral("true") : QStringLiteral("false"),
                                     names.join(QStringLiteral(", ")));
    std::printf("%s\n", summary.toUtf8().constData());
    std::fflush(stdout);
}

void AudioManager::refreshMicrophones() {
    const QList<AudioDevice> previous = m_availableMicrophones;
    m_availableMicrophones = m_deviceList.devices();
    const QList<AudioDevice> added = devicesWithout(m_availableMicrophones, previous);
    const QList<AudioDevice> removed = devicesWithout(previous, m_availableMicrophones);
    if (added.isEmpty() && removed.isEmpty())
        return;
    postDevicesDidChange(added, removed);
    // A lost sound server takes every device with it for a while: the choice stays for its return.
    if (m_selectedMicrophone && !m_deviceList.isServerLost()) {
        const auto isSelected = [&](const AudioDevice& device) { return device.id == m_selectedMicrophone->id; };
        const bool unplugged = std::any_of(removed.begin(), removed.end(), isSelected) &&
                               std::none_of(m_availableMicrophones.begin(), m_availableMicrophones.end(), isSelected);
        if (unplugged)
            selectMicrophone(std::nullopt);
    }
}

void AudioManager::toggleSystemAudio() {
    setSystemAudioEnabled(!m_isSystemAudioEnabled);
}

void AudioManager::setSystemAudioEnabled(bool enabled) {
    m_isSystemAudioEnabled = enabled;
    notifyModeChange();
    saveSettings();
    postAudioDidChange();
}

void AudioManager::saveSettings() const {
    if (m_selectedMicrophone)
        UserDefaults::setValue(AudioSettingsKey::selectedMicrophoneID, m_selectedMicrophone->id);
    else
        UserDefaults::removeValue(AudioSettingsKey::selectedMicrophoneID);
    UserDefaults::setValue(AudioSettingsKey::isMicrophoneEnabled, m_isMicrophoneEnabled);
    UserDefaults::setValue(AudioSettingsKey::isSystemAudioEnabled, m_isSystemAudioEnabled);
}

void AudioManager::loadSettings() {
    const QVariant storedId = UserDefaults::value(AudioSettingsKey::selectedMicrophoneID);
    if (storedId.isValid()) {
        m_selectedMicrophone.reset();
        for (const AudioDevice& device : m_availableMicrophones)
            if (device.id == storedId.toString()) {
                m_selectedMicrophone = device;
                break;
            }
        m_isMicrophoneEnabled = m_selectedMicrophone && storedFlag(AudioSettingsKey::isMicrophoneEnabled);
    }
    m_isSystemAudioEnabled = storedFlag(AudioSettingsKey::isSystemAudioEnabled);
    notifyModeChange();
}

void AudioManager::notifyModeChange() const {
    if (onModeChange)
        onModeChange(audioMode());
}

void AudioManager::postAudioDidChange() {
    NotificationCenter::defaultCenter().post(
        NotificationName::audioDidChange, QVariant::fromValue(static_cast<QObject*>(this)),
        {{QStringLiteral("microphone"), m_selectedMicrophone ? QVariant::fromValue(*m_selectedMicrophone) : QVariant()},
         {QStringLiteral("isMicrophoneEnabled"), m_isMicrophoneEnabled},
         {QStringLiteral("isSystemAudioEnabled"), m_isSystemAudioEnabled}});
}

void AudioManager::postDevicesDidChange(const QList<AudioDevice>& added, const QList<AudioDevice>& removed) {
    NotificationCenter::defaultCenter().post(NotificationName::audioDevicesDidChange,
                                             QVariant::fromValue(static_cast<QObject*>(this)),
                                             {{QStringLiteral("availableDevices"), deviceList(m_availableMicrophones)},
                                              {QStringLiteral("addedDevices"), deviceList(added)},
                                              {QStringLiteral("removedDevices"), deviceList(removed)}});
}

} // namespace qv

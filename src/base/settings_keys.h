#pragma once

#include "base/camera_window_memory.h"
#include "base/resolution.h"
#include "base/settings_key.h"
#include "base/update_check_interval.h"

#include <QJsonObject>

namespace qv {

template <>
struct SettingsCodec<UpdateCheckInterval> {
    static QVariant encode(UpdateCheckInterval value) { return rawValue(value); }
    static std::optional<UpdateCheckInterval> decode(const QVariant& stored) {
        return updateCheckIntervalFromRaw(stored.toString());
    }
};

template <>
struct SettingsCodec<Resolution> {
    static QVariant encode(Resolution value) { return int(value); }
    static std::optional<Resolution> decode(const QVariant& stored) {
        bool ok = false;
        const int raw = stored.toString().toInt(&ok);
        return ok ? resolutionFromRaw(raw) : std::nullopt;
    }
};

// Lists of records owned by later layers (recent files, watermark presets) are kept as JSON
// objects here; their owners decode the elements.
struct JsonObjectListCodec {
    static QVariant encode(const QList<QJsonObject>& values);
    static std::optional<QList<QJsonObject>> decode(const QVariant& stored);
};

// The shell's typed settings keys.
namespace SettingsKeys {
inline const SettingsKey<double> throttleInterval{QStringLiteral("throttleInterval"), 10.0};
inline const SettingsKey<bool> desktopFilesIgnore{QStringLiteral("desktopFilesIgnore"), false};
inline const SettingsKey<Resolution> resolution{QStringLiteral("resolution"), Resolution::Original};
inline const SettingsKey<int> previewFps{QStringLiteral("pfps"), 40};
inline const SettingsKey<bool> isDev{QStringLiteral("isDev"), false};
inline const SettingsKey<QDateTime> lastUpdateCheckTime{QStringLiteral("lastUpdateCheckTime"),
                                                       QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)};
inline const SettingsKey<UpdateCheckInterval> updateCheckInterval{QStringLiteral("updateCheckInterval"),
                                                                  UpdateCheckInterval::TwoDays};
inline const SettingsKey<double> storageWarningThreshold{QStringLiteral("storageWarningThreshold"), 20.0};
inline const SettingsKey<bool> preventSleepDuringRecording{QStringLiteral("preventSleepDuringRecording"), true};
inline const SettingsKey<CameraWindowMemory, JsonSettingsCodec<CameraWindowMemory>> cameraWindowMemory{
    QStringLiteral("cameraWindowMemory"), CameraWindowMemory{}};
inline const SettingsKey<QList<QJsonObject>, JsonObjectListCodec> recentFiles{QStringLiteral("recentFiles"), {}};
inline const SettingsKey<int> maxRecentFilesCount{QStringLiteral("maxRecentFilesCount"), 10};
inline const SettingsKey<QList<QJsonObject>, JsonObjectListCodec> watermarkPositionPresets{
    QStringLiteral("watermark_position_presets"), {}};
inline const SettingsKey<bool> watermarkBuiltinPresetsInitialized{
    QStringLiteral("watermark_builtin_presets_initialized"), false};
} // namespace SettingsKeys

// Plain settings whose defaults are registered at launch rather than declared with a key.
class UserDefaults {
public:
    static void registerDefaults(const QVariantMap& defaults);
    // The stored value, else the registered default, else an invalid QVariant.
    static QVariant value(const QString& name);
    static void setValue(const QString& name, const QVariant& value);
    static void removeValue(const QString& name);

    static void registerLaunchDefaults(); // "frameRate" 60, "videoQuality" 1.0, "encoder" "h264"
};

} // namespace qv

#pragma once

#include "base/json_reader.h"
#include "project/background_type.h"
#include "project/cursor_type.h"
#include "project/layout_group.h"
#include "project/timeline_group.h"
#include "project/timeline_zoom_group.h"
#include "project/user_camera_config.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <bit>
#include <cstdint>
#include <optional>

namespace qv {

// π cut to 32 bits, divided by 8: one step below the float nearest to π/8.
inline const float defaultRotationIntensity = std::bit_cast<float>(std::uint32_t(0x3EC90FDA));
inline const QString defaultGradientStyleName = QStringLiteral("45:EC4899-0|EF4444-50|EAB308-100");
inline const QString defaultSolidColorName = QStringLiteral("#FFD966");
inline const QString defaultWallpaperName = QStringLiteral("custom_1");

inline constexpr double defaultShadowSize = 0.3;
inline constexpr double defaultShadowOpacity = 0.5;
inline constexpr double defaultShadowBlur = 0.4;

// Every editable look-and-feel setting of a project with its three edited tracks: the saved
// form of the editor's scene. Member defaults are the values a file without the key reads as.
struct SceneConfig {
    double cornerRadius = 4.0;
    double scale = 1.0;
    std::optional<double> shadowSize;
    std::optional<double> shadowOpacity;
    std::optional<double> shadowBlur;
    BackgroundType backgroundType = BackgroundType::Wallpaper;
    QString gradientStyleName = defaultGradientStyleName;
    QString solidColorName = defaultSolidColorName;
    QString wallpaperName = defaultWallpaperName;
    double mouseBaseScale = 2.0;
    bool isCursorHidden = false;
    std::optional<CursorType> forcedCursorType;
    float rotationIntensity = defaultRotationIntensity;
    bool showCameraVideo = false;
    float cameraHeightRatio = 0.3f;
    bool isCameraSizeResponsiveToZoom = true;
    double cameraCornerRadius = 10.0;
    QString cameraShape = QStringLiteral("circle");
    QString cameraPosition;
    bool isCameraMirroredHorizontally = false;
    float microphoneVolume = 1.0f;
    float systemAudioVolume = 1.0f;
    bool isMicrophoneMuted = false;
    bool isSystemAudioMuted = false;
    double motionIntensity = 0.2;
    QList<TimelineZoomGroup> scenes;
    QList<TimelineGroup> timeline;
    UserCameraConfigPtr savedUserCameraConfig;
    QList<LayoutGroup> layoutGroups;
    std::optional<QString> selectedCustomWatermarkId;
    std::optional<QString> customBackgroundId;
    // The built-in kind shown while the kind is custom and no image is chosen. Handed from the
    // editor's scene to the scenes built from its settings (export); not saved.
    BackgroundType backgroundUnderCustom = BackgroundType::Wallpaper;

    // The memberwise constructor's rule: absent shadow values become 0.3, 0.5 and 0.4.
    static SceneConfig withAllFields(SceneConfig fields);
    // The settings of a new project (its camera corner radius is 20, not the 10 of a file).
    static SceneConfig newProject();

    QJsonObject toJson(const QString& path = {}) const; // throws JsonEncodeError
    static SceneConfig fromJson(const JsonObjectReader& reader); // throws JsonDecodeError
};

} // namespace qv

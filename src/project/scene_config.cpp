#include "project/scene_config.h"

#include "base/json_writer.h"

#include <QJsonArray>

namespace qv {
namespace {

template <class T>
QJsonArray toJsonArray(const QList<T>& items, const QString& path) {
    QJsonArray array;
    for (qsizetype i = 0; i < items.size(); ++i)
        array.append(items[i].toJson(path + QStringLiteral("[%1]").arg(i)));
    return array;
}

template <class T>
QList<T> readList(const JsonValueReader& value) {
    return value.toList<T>([](const JsonValueReader& element) { return T::fromJson(element.toObject()); });
}

// What a layout block without a configuration of its own shows: the saved configuration, else
// one made from the camera settings.
UserCameraConfigPtr baseCameraConfig(const SceneConfig& config) {
    if (config.savedUserCameraConfig)
        return config.savedUserCameraConfig;
    const auto position =
        cameraAnchorNames.fromText(config.cameraPosition).value_or(CameraPosition::Position::BottomLeft);
    return std::make_shared<UserCameraConfig>(position, config.cameraHeightRatio, config.isCameraSizeResponsiveToZoom,
                                              config.cameraShape, config.cameraCornerRadius,
                                              config.isCameraMirroredHorizontally, config.showCameraVideo);
}

// The layout blocks as written: the reader requires every block's "camera_config", so one
// without a configuration of its own is written with the one it shows.
QList<LayoutGroup> layoutGroupsToWrite(const SceneConfig& config) {
    QList<LayoutGroup> groups = config.layoutGroups;
    UserCameraConfigPtr base;
    for (LayoutGroup& group : groups) {
        if (group.cameraConfig)
            continue;
        if (!base)
            base = baseCameraConfig(config);
        group.cameraConfig = base;
    }
    return groups;
}

} // namespace

SceneConfig SceneConfig::withAllFields(SceneConfig fields) {
    fields.shadowSize = fields.shadowSize.value_or(defaultShadowSize);
    fields.shadowOpacity = fields.shadowOpacity.value_or(defaultShadowOpacity);
    fields.shadowBlur = fields.shadowBlur.value_or(defaultShadowBlur);
    return fields;
}

SceneConfig SceneConfig::newProject() {
    SceneConfig config;
    config.cameraCornerRadius = 20.0;
    return withAllFields(config);
}

QJsonObject SceneConfig::toJson(const QString& path) const {
    JsonObjectWriter w(path);
    w.number(QStringLiteral("corner_radius"), cornerRadius)
        .number(QStringLiteral("scale"), scale)
        .number(QStringLiteral("shadow_size"), shadowSize)
        .number(QStringLiteral("shadow_opacity"), shadowOpacity)
        .number(QStringLiteral("shadow_blur"), shadowBlur)
        .boolean(QStringLiteral("show_camera"), showCameraVideo)
        .string(QStringLiteral("camera_position"), cameraPosition)
        .value(QStringLiteral("scenes"), toJsonArray(scenes, w.childPath(QStringLiteral("scenes"))))
        .floatNumber(QStringLiteral("microphone_volume"), microphoneVolume)
        .floatNumber(QStringLiteral("system_audio_volume"), systemAudioVolume)
        .boolean(QStringLiteral("is_microphone_muted"), isMicrophoneMuted)
        .boolean(QStringLiteral("is_system_audio_muted"), isSystemAudioMuted)
        .string(QStringLiteral("forced_cursor_type"),
                forcedCursorType ? std::optional<QString>(forcedCursorType->rawValue()) : std::nullopt)
        .number(QStringLiteral("mouse_base_scale"), mouseBaseScale)
        .boolean(QStringLiteral("is_cursor_hidden"), isCursorHidden)
        .floatNumber(QStringLiteral("camera_height_ratio"), cameraHeightRatio)
        .boolean(QStringLiteral("is_camera_mirrored_horizontally"), isCameraMirroredHorizontally)
        .number(QStringLiteral("camera_corner_radius"), cameraCornerRadius)
        .string(QStringLiteral("camera_shape"), cameraShape)
        .boolean(QStringLiteral("is_camera_size_responsive_to_zoom"), isCameraSizeResponsiveToZoom)
        .floatNumber(QStringLiteral("rotation_intensity"), rotationIntensity)
        .string(QStringLiteral("background_type"), backgroundTypeNames.text(backgroundType))
        .string(QStringLiteral("gradient_style_name"), gradientStyleName)
        .string(QStringLiteral("solid_color_name"), solidColorName)
        .string(QStringLiteral("wallpaper_name"), wallpaperName)
        .number(QStringLiteral("motion_intensity"), motionIntensity)
        .value(QStringLiteral("timeline"), toJsonArray(timeline, w.childPath(QStringLiteral("timeline"))));
    if (savedUserCameraConfig)
        w.value(QStringLiteral("saved_user_camera_config"),
                savedUserCameraConfig->toJson(w.childPath(QStringLiteral("saved_user_camera_config"))));
    else
        w.null(QStringLiteral("saved_user_camera_config"));
    w.value(QStringLiteral("layout_groups"), toJsonArray(layoutGroupsToWrite(*this), w.childPath(QStringLiteral("layout_groups"))))
        .string(QStringLiteral("selected_custom_watermark_id"), selectedCustomWatermarkId)
        .string(QStringLiteral("custom_background_id"), customBackgroundId);
    return w.object();
}

SceneConfig SceneConfig::fromJson(const JsonObjectReader& r) {
    SceneConfig c;
    c.cornerRadius = r.requiredDouble(QStringLiteral("corner_radius"));
    c.scale = r.requiredDouble(QStringLiteral("scale"));
    c.shadowSize = r.optionalDouble(QStringLiteral("shadow_size")).value_or(defaultShadowSize);
    c.shadowOpacity = r.optionalDouble(QStringLiteral("shadow_opacity")).value_or(defaultShadowOpacity);
    c.shadowBlur = r.optionalDouble(QStringLiteral("shadow_blur")).value_or(defaultShadowBlur);
    c.showCameraVideo = r.requiredBool(QStringLiteral("show_camera"));
    c.cameraPosition = r.requiredString(QStringLiteral("camera_position"));
    c.scenes = readList<TimelineZoomGroup>(r.required(QStringLiteral("scenes")));

    c.microphoneVolume = r.optionalFloat(QStringLiteral("microphone_volume")).value_or(c.microphoneVolume);
    c.systemAudioVolume = r.optionalFloat(QStringLiteral("system_audio_volume")).value_or(c.systemAudioVolume);
    c.isMicrophoneMuted = r.optionalBool(QStringLiteral("is_microphone_muted")).value_or(false);
    c.isSystemAudioMuted = r.optionalBool(QStringLiteral("is_system_audio_muted")).value_or(false);
    if (auto forced = r.optionalString(QStringLiteral("forced_cursor_type")))
        c.forcedCursorType = CursorType::fromRawValue(*forced);
    c.mouseBaseScale = r.optionalDouble(QStringLiteral("mouse_base_scale")).value_or(c.mouseBaseScale);
    c.isCursorHidden = r.optionalBool(QStringLiteral("is_cursor_hidden")).value_or(false);
    c.cameraHeightRatio = r.optionalFloat(QStringLiteral("camera_height_ratio")).value_or(c.cameraHeightRatio);
    c.isCameraMirroredHorizontally = r.optionalBool(QStringLiteral("is_camera_mirrored_horizontally")).value_or(false);
    c.cameraCornerRadius = r.optionalDouble(QStringLiteral("camera_corner_radius")).value_or(c.cameraCornerRadius);
    c.cameraShape = r.optionalString(QStringLiteral("camera_shape")).value_or(c.cameraShape);
    c.isCameraSizeResponsiveToZoom =
        r.optionalBool(QStringLiteral("is_camera_size_responsive_to_zoom")).value_or(true);
    c.rotationIntensity = r.optionalFloat(QStringLiteral("rotation_intensity")).value_or(c.rotationIntensity);
    if (auto type = r.optional(QStringLiteral("background_type")))
        c.backgroundType = backgroundTypeNames.decode(*type);
    c.gradientStyleName = r.optionalString(QStringLiteral("gradient_style_name")).value_or(c.gradientStyleName);
    c.solidColorName = r.optionalString(QStringLiteral("solid_color_name")).value_or(c.solidColorName);
    c.wallpaperName = r.optionalString(QStringLiteral("wallpaper_name")).value_or(c.wallpaperName);
    c.motionIntensity = r.optionalDouble(QStringLiteral("motion_intensity")).value_or(c.motionIntensity);
    if (auto timeline = r.optional(QStringLiteral("timeline")))
        c.timeline = readList<TimelineGroup>(*timeline);
    if (auto saved = r.optional(QStringLiteral("saved_user_camera_config")))
        c.savedUserCameraConfig = UserCameraConfig::fromJson(saved->toObject());
    if (auto layouts = r.optional(QStringLiteral("layout_groups")))
        c.layoutGroups = readList<LayoutGroup>(*layouts);
    c.selectedCustomWatermarkId = r.optionalString(QStringLiteral("selected_custom_watermark_id"));
    c.customBackgroundId = r.optionalString(QStringLiteral("custom_background_id"));
    return c;
}

} // namespace qv

#include "project/scene_config.h"

#include "base/json_writer.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using namespace qv;

namespace {

QJsonObject minimal() {
    return QJsonObject{{"corner_radius", 4}, {"scale", 0.8}, {"show_camera", true}, {"camera_position", "topLeft"},
                       {"scenes", QJsonArray{}}};
}

SceneConfig decode(const QJsonObject& json) {
    return SceneConfig::fromJson(JsonObjectReader(json, "scene_config"));
}

std::uint32_t bits(float value) {
    std::uint32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

} // namespace

TEST(SceneConfig, MinimalObjectReadsEveryAbsentDefault) {
    const SceneConfig c = decode(minimal());
    EXPECT_EQ(c.cornerRadius, 4);
    EXPECT_EQ(c.scale, 0.8);
    EXPECT_EQ(c.shadowSize, 0.3);
    EXPECT_EQ(c.shadowOpacity, 0.5);
    EXPECT_EQ(c.shadowBlur, 0.4);
    EXPECT_TRUE(c.showCameraVideo);
    EXPECT_EQ(c.cameraPosition, "topLeft");
    EXPECT_EQ(c.microphoneVolume, 1.0f);
    EXPECT_EQ(c.systemAudioVolume, 1.0f);
    EXPECT_FALSE(c.isMicrophoneMuted);
    EXPECT_FALSE(c.isSystemAudioMuted);
    EXPECT_FALSE(c.forcedCursorType);
    EXPECT_EQ(c.mouseBaseScale, 2.0);
    EXPECT_FALSE(c.isCursorHidden);
    EXPECT_EQ(c.cameraHeightRatio, 0.3f);
    EXPECT_FALSE(c.isCameraMirroredHorizontally);
    EXPECT_EQ(c.cameraCornerRadius, 10.0); // a file without the key; a new project writes 20
    EXPECT_EQ(c.cameraShape, "circle");
    EXPECT_TRUE(c.isCameraSizeResponsiveToZoom);
    EXPECT_EQ(bits(c.rotationIntensity), 0x3EC90FDAu);
    EXPECT_EQ(c.backgroundType, BackgroundType::Wallpaper);
    EXPECT_EQ(c.gradientStyleName, "45:EC4899-0|EF4444-50|EAB308-100");
    EXPECT_EQ(c.solidColorName, "#FFD966");
    EXPECT_EQ(c.wallpaperName, "custom_1");
    EXPECT_EQ(c.motionIntensity, 0.2);
    EXPECT_TRUE(c.timeline.isEmpty());
    EXPECT_TRUE(c.layoutGroups.isEmpty());
    EXPECT_FALSE(c.savedUserCameraConfig);
    EXPECT_FALSE(c.selectedCustomWatermarkId);
    EXPECT_FALSE(c.customBackgroundId);
}

TEST(SceneConfig, ReencodingWritesAll31Keys) {
    const QJsonObject written = decode(minimal()).toJson();
    EXPECT_EQ(written.size(), 31);
    EXPECT_EQ(written["shadow_blur"].toDouble(), 0.4);
    EXPECT_EQ(written["camera_corner_radius"].toDouble(), 10.0);
    EXPECT_EQ(float(written["rotation_intensity"].toDouble()), defaultRotationIntensity);
}

TEST(SceneConfig, NewProjectValues) {
    const QJsonObject json = SceneConfig::newProject().toJson();
    EXPECT_EQ(json.size(), 31);
    EXPECT_EQ(json["camera_position"].toString(), "");
    EXPECT_EQ(json["camera_corner_radius"].toDouble(), 20.0);
    EXPECT_EQ(json["corner_radius"].toDouble(), 4.0);
    EXPECT_EQ(json["scale"].toDouble(), 1.0);
    EXPECT_EQ(json["shadow_size"].toDouble(), 0.3);
    for (const char* key : {"forced_cursor_type", "saved_user_camera_config", "selected_custom_watermark_id",
                            "custom_background_id"})
        EXPECT_TRUE(json[key].isNull()) << key;
    EXPECT_EQ(json["background_type"].toString(), "Wallpaper");
}

TEST(SceneConfig, MemberwiseConstructorFillsShadows) {
    SceneConfig fields;
    fields.shadowOpacity = 0.9;
    const SceneConfig c = SceneConfig::withAllFields(fields);
    EXPECT_EQ(c.shadowSize, 0.3);
    EXPECT_EQ(c.shadowOpacity, 0.9);
    EXPECT_EQ(c.shadowBlur, 0.4);
    // A record built by neither writes null.
    EXPECT_TRUE(SceneConfig{}.toJson()["shadow_size"].isNull());
}

TEST(SceneConfig, ValuesRoundTrip) {
    SceneConfig c = SceneConfig::newProject();
    c.backgroundType = BackgroundType::Gradient;
    c.forcedCursorType = CursorType(CursorType::Kind::IBeam);
    c.cameraShape = "hexagon"; // any text is kept; the scene interprets it
    c.savedUserCameraConfig =
        std::make_shared<UserCameraConfig>(CameraPosition::Position::TopRight, 0.25f, false, "square", 12, true, true);
    c.selectedCustomWatermarkId = "W1";
    c.microphoneVolume = 0.3f;
    const SceneConfig back = decode(c.toJson());
    EXPECT_EQ(back.backgroundType, BackgroundType::Gradient);
    EXPECT_EQ(back.forcedCursorType, CursorType(CursorType::Kind::IBeam));
    EXPECT_EQ(back.cameraShape, "hexagon");
    ASSERT_TRUE(back.savedUserCameraConfig);
    EXPECT_TRUE(back.savedUserCameraConfig->isEqual(*c.savedUserCameraConfig));
    EXPECT_NE(back.savedUserCameraConfig, c.savedUserCameraConfig); // decoding makes a new object
    EXPECT_EQ(back.savedUserCameraConfig->timestamp(), c.savedUserCameraConfig->timestamp());
    EXPECT_EQ(back.selectedCustomWatermarkId, "W1");
    EXPECT_EQ(back.microphoneVolume, 0.3f);
    EXPECT_EQ(c.toJson()["microphone_volume"].toDouble(), 0.3); // shortest float form
}

TEST(SceneConfig, NullsAndUnknownTextsThatDecode) {
    QJsonObject json = minimal();
    json["shadow_blur"] = QJsonValue::Null;
    json["forced_cursor_type"] = "somethingElse";
    json["camera_shape"] = "triangle";
    json["unknown_key"] = true;
    const SceneConfig c = decode(json);
    EXPECT_EQ(c.shadowBlur, 0.4);
    EXPECT_EQ(c.forcedCursorType->kind(), CursorType::Kind::Other);
    EXPECT_EQ(c.cameraShape, "triangle");
    EXPECT_FALSE(c.toJson().contains("unknown_key"));
}

TEST(SceneConfig, FailuresNameTheKey) {
    const std::pair<std::function<void(QJsonObject&)>, const char*> cases[] = {
        {[](QJsonObject& j) { j.remove("scenes"); }, "scene_config.scenes"},
        {[](QJsonObject& j) { j.remove("corner_radius"); }, "scene_config.corner_radius"},
        {[](QJsonObject& j) { j["scale"] = QJsonValue::Null; }, "scene_config.scale"},
        {[](QJsonObject& j) { j["show_camera"] = 1; }, "scene_config.show_camera"},
        {[](QJsonObject& j) { j["camera_position"] = QJsonValue::Null; }, "scene_config.camera_position"},
        {[](QJsonObject& j) { j["background_type"] = "wallpaper"; }, "scene_config.background_type"},
        {[](QJsonObject& j) { j["background_type"] = ""; }, "scene_config.background_type"},
        {[](QJsonObject& j) { j["microphone_volume"] = "1"; }, "scene_config.microphone_volume"},
        {[](QJsonObject& j) { j["is_cursor_hidden"] = "false"; }, "scene_config.is_cursor_hidden"},
        {[](QJsonObject& j) { j["timeline"] = QJsonArray{QJsonObject{{"start_time", 0}}}; },
         "scene_config.timeline[0].end_time"},
        {[](QJsonObject& j) { j["saved_user_camera_config"] = QJsonObject{{"position", "topLeft"}}; },
         "scene_config.saved_user_camera_config.heightRatio"},
    };
    for (const auto& [change, path] : cases) {
        QJsonObject json = minimal();
        change(json);
        try {
            decode(json);
            ADD_FAILURE() << "decoded despite " << path;
        } catch (const JsonDecodeError& error) {
            EXPECT_EQ(error.path(), path);
        }
    }
}

TEST(SceneConfig, NonFiniteValuesFailToEncode) {
    SceneConfig c = SceneConfig::newProject();
    c.rotationIntensity = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(c.toJson(), JsonEncodeError);
}

TEST(SceneConfig, LayoutBlockWithoutConfigurationIsWrittenWithTheOneItShows) {
    const auto block = [](const char* id) {
        return LayoutGroup{0, 2, GroupType::Layout, LayoutGroupType::Normal, id, false, nullptr};
    };
    EXPECT_THROW(block("alone").toJson(), JsonEncodeError);

    // No saved configuration: the one made from the camera settings.
    SceneConfig c = SceneConfig::newProject();
    c.cameraPosition = "topRight";
    c.cameraShape = "square";
    c.cameraHeightRatio = 0.4f;
    c.layoutGroups = {block("A")};
    SceneConfig back = decode(c.toJson());
    ASSERT_EQ(back.layoutGroups.size(), 1);
    ASSERT_TRUE(back.layoutGroups[0].cameraConfig);
    const UserCameraConfig& made = *back.layoutGroups[0].cameraConfig;
    EXPECT_EQ(made.position(), CameraPosition::Position::TopRight);
    EXPECT_EQ(made.shape(), "square");
    EXPECT_EQ(made.heightRatio(), 0.4f);
    EXPECT_EQ(made.cornerRadius(), 20.0);
    EXPECT_FALSE(c.layoutGroups[0].cameraConfig); // writing leaves the record as it was

    // With a saved configuration: that one.
    c.savedUserCameraConfig =
        std::make_shared<UserCameraConfig>(CameraPosition::Position::MiddleLeft, 0.25f, false, "circle", 12, true, true);
    c.layoutGroups = {block("B"), c.layoutGroups[0]};
    back = decode(c.toJson());
    ASSERT_EQ(back.layoutGroups.size(), 2);
    for (const LayoutGroup& group : back.layoutGroups)
        EXPECT_TRUE(group.cameraConfig && group.cameraConfig->isEqual(*c.savedUserCameraConfig)) << group.id.toStdString();
}

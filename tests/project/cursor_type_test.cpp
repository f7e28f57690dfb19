#include "project/background_type.h"
#include "project/camera_position.h"
#include "project/cursor_info.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(CursorType, TextFormIsTotal) {
    using K = CursorType::Kind;
    const std::pair<const char*, K> cases[] = {
        {"arrow", K::Arrow},           {"iBeam", K::IBeam},         {"resizeLeftRight", K::ResizeLeftRight},
        {"notAllowed", K::NotAllowed}, {"touch", K::Touch},         {"varno", K::Varno},
        {"other", K::Other},           {"c_123", K::Custom},        {"c_", K::Custom},
        {"c_../x", K::Custom},         {"C_123", K::Other},         {"custom", K::Other},
        {"Arrow", K::Other},           {"", K::Other},
    };
    for (const auto& [text, kind] : cases) {
        const CursorType type = CursorType::fromRawValue(text);
        EXPECT_EQ(type.kind(), kind) << text;
        if (kind == K::Custom) {
            EXPECT_EQ(type.rawValue(), text);
        }
    }
    EXPECT_EQ(CursorType(K::ContextMenu).rawValue(), "contextMenu");
    EXPECT_EQ(CursorType::fromRawValue("c_7"), CursorType::custom("c_7"));
    EXPECT_EQ(qHash(CursorType::fromRawValue("c_7")), qHash(CursorType::custom("c_7")));
}

TEST(CursorType, OnlyNamedShapesAndDigitIdentifiersAreFileNames) {
    EXPECT_TRUE(CursorType(CursorType::Kind::IBeam).isSafeFileName());
    EXPECT_TRUE(CursorType::custom("c_18446744073709551615").isSafeFileName());
    for (const char* unsafe : {"c_../../etc/passwd", "c_", "c_12a", "c_1/2"})
        EXPECT_FALSE(CursorType::custom(unsafe).isSafeFileName()) << unsafe;
}

TEST(CursorInfo, JsonRoundTripAndRequiredKeys) {
    const CursorInfo info{CursorType::custom("c_42"), {8, 16}, {32, 32}, {{4, 8}, 1234, 567}};
    const CursorInfo back = CursorInfo::fromJson(JsonObjectReader(info.toJson(), "info"));
    EXPECT_EQ(back.type, info.type);
    EXPECT_EQ(back.hotSpot, info.hotSpot);
    EXPECT_EQ(back.size, info.size);
    EXPECT_EQ(back.identifier, info.identifier);

    QJsonObject oneNumber = info.toJson();
    oneNumber["hotSpot"] = QJsonArray{3};
    EXPECT_THROW(CursorInfo::fromJson(JsonObjectReader(oneNumber, "")), JsonDecodeError);
    for (const char* key : {"type", "hotSpot", "size", "identifier"}) {
        QJsonObject missing = info.toJson();
        missing.remove(key);
        EXPECT_THROW(CursorInfo::fromJson(JsonObjectReader(missing, "")), JsonDecodeError) << key;
    }
}

TEST(NamedEnums, BackgroundTypeAndAnchors) {
    EXPECT_EQ(backgroundTypeNames.fromText("Color"), BackgroundType::Color);
    EXPECT_FALSE(backgroundTypeNames.fromText("color"));
    EXPECT_EQ(backgroundTypeNames.text(BackgroundType::Gradient), "Gradient");
    EXPECT_EQ(titleKey(BackgroundType::Custom), "background_type_custom");
    const auto order = backgroundTypeNames.allCases();
    EXPECT_EQ(order[0], BackgroundType::Wallpaper);
    EXPECT_EQ(order[3], BackgroundType::Custom);
    EXPECT_EQ(cameraAnchorNames.fromText("middleCenter"), CameraPosition::Position::MiddleCenter);
    EXPECT_FALSE(cameraAnchorNames.fromText("MiddleCenter"));
}

#include "base/uuid_text.h"
#include "project/layout_group.h"
#include "project/mouse_event.h"
#include "project/timeline_group.h"
#include "project/timeline_zoom_group.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace qv;

namespace {

template <class T>
T roundTrip(const T& value) {
    return T::fromJson(JsonObjectReader(value.toJson(), "item"));
}

TimelineGroup segment() {
    return TimelineGroup{1.5, 3.0, 2.0, 5.0, GroupType::Timeline, "A", false, 2.0f, 0.5f, 0.25f};
}

UserCameraConfigPtr camera(float heightRatio = 0.3f, double cornerRadius = 20) {
    return std::make_shared<UserCameraConfig>(CameraPosition::Position::BottomLeft, heightRatio, true, "circle",
                                              cornerRadius, false, true);
}

} // namespace

TEST(TimelineGroup, RoundTripsWithExactlyTenKeys) {
    const TimelineGroup s = segment();
    EXPECT_EQ(roundTrip(s), s);
    const QJsonObject json = s.toJson();
    EXPECT_EQ(json.keys(), (QStringList{"end_time", "id", "is_skipped", "microphone_volume", "original_end_time",
                                        "original_start_time", "speed", "start_time", "system_volume", "type"}));
    EXPECT_EQ(json["type"].toString(), "TIMELINE");
}

TEST(TimelineGroup, EqualityAndListHelpers) {
    TimelineGroup other = segment();
    other.id = "B";
    EXPECT_NE(other, segment()); // differing only in the id
    QList<TimelineGroup> list{segment(), other, segment()};
    list[2].startTime = 0;
    EXPECT_EQ(firstIndexOfId(list, "A"), 0);
    EXPECT_EQ(firstIndexOfId(list, "B"), 1);
    EXPECT_FALSE(firstIndexOfId(list, "a"));
    sortByStartTime(list);
    EXPECT_EQ(list[0].startTime, 0);
    EXPECT_EQ(list[1].id, "A"); // equal starts keep their order
    EXPECT_EQ(list[2].id, "B");
}

TEST(TimelineZoomGroup, FocusPointIsOptional) {
    TimelineZoomGroup block{0, 2, 2.0f, GroupType::Zoom, "Z", false, true, std::nullopt};
    EXPECT_FALSE(block.toJson().contains("scale_point"));
    EXPECT_EQ(roundTrip(block), block);

    QJsonObject withNull = block.toJson();
    withNull["scale_point"] = QJsonValue::Null;
    EXPECT_FALSE(TimelineZoomGroup::fromJson(JsonObjectReader(withNull, "z")).scalePoint);

    block.scalePoint = QPointF(0.25, 0.75);
    EXPECT_EQ(block.toJson()["scale_point"].toArray(), (QJsonArray{0.25, 0.75}));
    EXPECT_EQ(roundTrip(block), block);
    TimelineZoomGroup without = block;
    without.scalePoint.reset();
    EXPECT_NE(block, without);
}

TEST(LayoutGroup, CameraConfigIsNestedAndComparedWithTolerance) {
    LayoutGroup block{0, 4, GroupType::Layout, LayoutGroupType::Normal, "L", false, camera()};
    const QJsonObject json = block.toJson();
    EXPECT_EQ(json["layoutType"].toString(), "normal");
    EXPECT_EQ(json["camera_config"].toObject().keys(),
              (QStringList{"cornerRadius", "heightRatio", "isMirroredHorizontally", "position", "shape",
                           "showCameraVideo", "sizeResponsiveToZoom", "timestamp"}));
    EXPECT_EQ(json["camera_config"].toObject()["position"].toString(), "bottomLeft");
    EXPECT_EQ(roundTrip(block), block);

    LayoutGroup near = block;
    near.cameraConfig = camera(0.3005f);
    EXPECT_EQ(near, block);
    near.cameraConfig = camera(0.302f);
    EXPECT_NE(near, block);
    near.cameraConfig = camera(0.3f, 20.0005);
    EXPECT_EQ(near, block);

    // Copies share one configuration object.
    LayoutGroup copy = block;
    copy.cameraConfig->setShape("square");
    EXPECT_EQ(block.cameraConfig->shape(), "square");
}

TEST(TimelineRecords, UnreadableBlocks) {
    struct Case {
        const char* description;
        std::function<void()> read;
    };
    const auto without = [](QJsonObject json, const char* key) {
        json.remove(key);
        return json;
    };
    const auto with = [](QJsonObject json, const char* key, QJsonValue value) {
        json[key] = value;
        return json;
    };
    const QJsonObject s = segment().toJson();
    const QJsonObject z = TimelineZoomGroup{0, 1, 2, GroupType::Zoom, "Z", false, false, std::nullopt}.toJson();
    const QJsonObject l = LayoutGroup{0, 1, GroupType::Layout, LayoutGroupType::Closed, "L", false, camera()}.toJson();
    const QJsonObject cam = l["camera_config"].toObject();
    const Case cases[] = {
        {"segment without microphone_volume", [&] { TimelineGroup::fromJson({without(s, "microphone_volume"), ""}); }},
        {"segment type lower case", [&] { TimelineGroup::fromJson({with(s, "type", "timeline"), ""}); }},
        {"segment null id", [&] { TimelineGroup::fromJson({with(s, "id", QJsonValue::Null), ""}); }},
        {"zoom without is_manual", [&] { TimelineZoomGroup::fromJson({without(z, "is_manual"), ""}); }},
        {"zoom type lower case", [&] { TimelineZoomGroup::fromJson({with(z, "type", "zoom"), ""}); }},
        {"zoom point of one number", [&] { TimelineZoomGroup::fromJson({with(z, "scale_point", QJsonArray{0.5}), ""}); }},
        {"layout type capitalised", [&] { LayoutGroup::fromJson({with(l, "layoutType", "Normal"), ""}); }},
        {"layout without camera", [&] { LayoutGroup::fromJson({without(l, "camera_config"), ""}); }},
        {"camera without timestamp", [&] {
             LayoutGroup::fromJson({with(l, "camera_config", without(cam, "timestamp")), ""});
         }},
        {"camera unknown anchor", [&] {
             LayoutGroup::fromJson({with(l, "camera_config", with(cam, "position", "centre")), ""});
         }},
    };
    for (const auto& c : cases)
        EXPECT_THROW(c.read(), JsonDecodeError) << c.description;
}

TEST(TimelineRecords, NewIdsAreUpperCaseUuids) {
    const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    QSet<QString> ids;
    for (int i = 0; i < 100; ++i) {
        const QString id = newUuidText();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 100);
}

TEST(MouseEventType, ExactNamesOnly) {
    EXPECT_EQ(mouseEventTypeNames.fromText("leftMouseDragged"), MouseEventType::LeftMouseDragged);
    EXPECT_FALSE(mouseEventTypeNames.fromText("LeftMouseDragged"));
    EXPECT_FALSE(mouseEventTypeNames.fromText(""));
    for (MouseEventType type : mouseEventTypeNames.allCases())
        EXPECT_EQ(mouseEventTypeNames.fromText(mouseEventTypeNames.text(type)), type);
}

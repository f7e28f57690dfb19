#include "project/project_info.h"

#include "base/iso_date.h"

#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace qv;

namespace {

QJsonObject minimalSceneConfig() {
    return QJsonObject{{"corner_radius", 4}, {"scale", 1}, {"show_camera", false}, {"camera_position", ""},
                       {"scenes", QJsonArray{}}};
}

QJsonObject minimalProject() {
    return QJsonObject{{"recording_date", "2025-03-14T09:26:53Z"},
                       {"name", "Demo"},
                       {"scene_config", minimalSceneConfig()}};
}

QByteArray bytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson();
}

} // namespace

TEST(ProjectInfo, NewProjectRecord) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1741944413589, Qt::UTC);
    const ProjectInfo info = makeNewProjectInfo("Recording-2025-03-14-09-26-53", now);
    EXPECT_EQ(info.name, "Recording-2025-03-14-09-26-53");
    EXPECT_EQ(info.formatVersion, "1.0.0");
    ASSERT_TRUE(info.recordMetaData);
    EXPECT_EQ(info.recordMetaData->screenSize, QSizeF(3456, 2234));
    EXPECT_EQ(info.recordMetaData->scaleFactor, 2);
    EXPECT_EQ(info.recordMetaData->streamType, StreamType::Screen);
    EXPECT_EQ(info.sceneConfig.cameraCornerRadius, 20.0);

    // The recording date is stable from the first read on: whole seconds, UTC.
    const auto decoded = ProjectInfo::decode(*info.encode());
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    EXPECT_EQ(formatInternetDateTime(info.recordingDate), "2025-03-14T09:26:53Z");
    EXPECT_EQ(decoded->recordingDate, info.recordingDate);

    const QJsonObject json = info.toJson();
    EXPECT_EQ(json["format_version"].toString(), "1.0.0");
    EXPECT_EQ(json["record_meta_data"].toObject(),
              (QJsonObject{{"screenSizeWidth", 3456}, {"screenSizeHeight", 2234}, {"scaleFactor", 2}, {"streamType", 0}}));
}

TEST(ProjectInfo, OptionalKeysStayOutAndUnknownKeysAreDropped) {
    QJsonObject json = minimalProject();
    json["extra"] = 1;
    const auto info = ProjectInfo::decode(bytes(json));
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->formatVersion);
    EXPECT_FALSE(info->recordMetaData);
    const QJsonObject written = info->toJson();
    EXPECT_FALSE(written.contains("format_version"));
    EXPECT_FALSE(written.contains("record_meta_data"));
    EXPECT_FALSE(written.contains("extra"));

    json["format_version"] = QJsonValue::Null;
    json["record_meta_data"] = QJsonValue::Null;
    EXPECT_TRUE(ProjectInfo::decode(bytes(json)));
    json["format_version"] = "9.9";
    EXPECT_EQ(ProjectInfo::decode(bytes(json))->formatVersion, "9.9");
}

TEST(ProjectInfo, OffsetDatesDecodeToTheSameInstant) {
    QJsonObject json = minimalProject();
    json["recording_date"] = "2025-03-14T17:26:53+08:00";
    EXPECT_EQ(formatInternetDateTime(ProjectInfo::decode(bytes(json))->recordingDate), "2025-03-14T09:26:53Z");
}

TEST(ProjectInfo, DecodingFailsAsAWholeAndNamesTheKey) {
    struct Case {
        const char* description;
        std::function<void(QJsonObject&)> change;
        const char* failingKey;
    };
    const auto metaData = [](QJsonObject& j, const char* key, QJsonValue value) {
        QJsonObject meta{{"screenSizeWidth", 1512}, {"screenSizeHeight", 982}, {"scaleFactor", 2}, {"streamType", 3}};
        if (value.isUndefined()) meta.remove(key); else meta[key] = value;
        j["record_meta_data"] = meta;
    };
    const auto scene = [](QJsonObject& j, const char* key, QJsonValue value) {
        QJsonObject config = j["scene_config"].toObject();
        if (value.isUndefined()) config.remove(key); else config[key] = value;
        j["scene_config"] = config;
    };
    const Case cases[] = {
        {"missing date", [](QJsonObject& j) { j.remove("recording_date"); }, "recording_date"},
        {"date with millis", [](QJsonObject& j) { j["recording_date"] = "2025-03-14T09:26:53.589Z"; }, "recording_date"},
        {"date without zone", [](QJsonObject& j) { j["recording_date"] = "2025-03-14T09:26:53"; }, "recording_date"},
        {"date as number", [](QJsonObject& j) { j["recording_date"] = 1741944413; }, "recording_date"},
        {"null name", [](QJsonObject& j) { j["name"] = QJsonValue::Null; }, "name"},
        {"numeric name", [](QJsonObject& j) { j["name"] = 3; }, "name"},
        {"missing scene config", [](QJsonObject& j) { j.remove("scene_config"); }, "scene_config"},
        {"format version number", [](QJsonObject& j) { j["format_version"] = 1; }, "format_version"},
        {"stream type 4", [&](QJsonObject& j) { metaData(j, "streamType", 4); }, "record_meta_data.streamType"},
        {"scale factor 2.5", [&](QJsonObject& j) { metaData(j, "scaleFactor", 2.5); }, "record_meta_data.scaleFactor"},
        {"missing height", [&](QJsonObject& j) { metaData(j, "screenSizeHeight", QJsonValue::Undefined); },
         "record_meta_data.screenSizeHeight"},
        {"missing scenes", [&](QJsonObject& j) { scene(j, "scenes", QJsonValue::Undefined); }, "scene_config.scenes"},
        {"bad background", [&](QJsonObject& j) { scene(j, "background_type", "color"); },
         "scene_config.background_type"},
    };
    for (const auto& c : cases) {
        QJsonObject json = minimalProject();
        c.change(json);
        const auto result = ProjectInfo::decode(bytes(json));
        ASSERT_FALSE(result) << c.description;
        EXPECT_EQ(result.error().domain, "ProjectManager");
        EXPECT_TRUE(result.error().message.startsWith(QString(c.failingKey) + ":"))
            << c.description << ": " << result.error().message.toStdString();
    }
    EXPECT_FALSE(ProjectInfo::decode("not json"));
}

TEST(ProjectInfo, IntegerSizesDecode) {
    QJsonObject json = minimalProject();
    json["record_meta_data"] = QJsonObject{{"screenSizeWidth", 1512}, {"screenSizeHeight", 982.5}, {"scaleFactor", 2},
                                           {"streamType", 3}};
    const auto info = ProjectInfo::decode(bytes(json));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->recordMetaData->screenSize, QSizeF(1512, 982.5));
    EXPECT_EQ(info->recordMetaData->streamType, StreamType::Area);
}

// Which optional tracks the recording made: written as a list of names only when known, read
// back as written, and a name a later version may add is left aside rather than refusing the
// project.
TEST(ProjectInfo, RecordedTracksAreKeptByName) {
    const struct {
        const char* name;
        std::optional<RecordedTracks> tracks;
        std::optional<QJsonArray> written;
    } cases[] = {
        {"unknown", std::nullopt, std::nullopt},
        {"none", RecordedTracks{}, QJsonArray{}},
        {"sound only", RecordedTracks{true, true, false}, QJsonArray{"microphone", "systemAudio"}},
        {"all", RecordedTracks{true, true, true}, QJsonArray{"microphone", "systemAudio", "camera"}},
    };
    for (const auto& c : cases) {
        ProjectInfo info = makeNewProjectInfo(QStringLiteral("Tracks"));
        info.recordMetaData->recordedTracks = c.tracks;
        const QJsonObject meta = info.toJson()["record_meta_data"].toObject();
        EXPECT_EQ(meta.contains("recordedTracks"), c.written.has_value()) << c.name;
        if (c.written) {
            EXPECT_EQ(meta["recordedTracks"].toArray(), *c.written) << c.name;
        }
        const auto decoded = ProjectInfo::decode(*info.encode());
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->recordMetaData->recordedTracks, c.tracks) << c.name;
    }

    QJsonObject json = minimalProject();
    json["record_meta_data"] = QJsonObject{{"screenSizeWidth", 1512}, {"screenSizeHeight", 982}, {"scaleFactor", 2},
                                           {"streamType", 0}, {"recordedTracks", QJsonArray{"camera", "hologram"}}};
    const auto later = ProjectInfo::decode(bytes(json));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->recordMetaData->recordedTracks, (RecordedTracks{false, false, true}));
    json["record_meta_data"] = QJsonObject{{"screenSizeWidth", 1512}, {"screenSizeHeight", 982}, {"scaleFactor", 2},
                                           {"streamType", 0}, {"recordedTracks", "camera"}};
    const auto notAList = ProjectInfo::decode(bytes(json));
    ASSERT_FALSE(notAList);
    EXPECT_TRUE(notAList.error().message.startsWith("record_meta_data.recordedTracks:")) << notAList.error().message.toStdString();
}

TEST(ProjectInfo, FileWritesAreAtomicAndNonFiniteNumbersLeaveTheOldFile) {
    QTemporaryDir dir;
    ProjectInfo info = makeNewProjectInfo("First");
    ASSERT_TRUE(writeProjectInfo(dir.path(), info).ok());

    info.name = "Second";
    info.sceneConfig.scale = std::numeric_limits<double>::infinity();
    const Status failed = writeProjectInfo(dir.path(), info);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().message.contains("scene_config.scale"));
    EXPECT_EQ(readProjectInfo(dir.path())->name, "First");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"project.json"});

    EXPECT_FALSE(readProjectInfo(dir.filePath("missing")));
}

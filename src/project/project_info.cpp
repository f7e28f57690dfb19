#include "project/project_info.h"

#include "base/atomic_file.h"
#include "base/iso_date.h"
#include "base/json_writer.h"

#include <QDir>
#include <QJsonDocument>

namespace qv {

bool ProjectInfo::isUnsavedRecording() const {
    try {
        return sceneConfig.toJson() == SceneConfig::newProject().toJson();
    } catch (const JsonEncodeError&) {
        return false; // a non-finite value was never a new project's
    }
}

QJsonObject ProjectInfo::toJson() const {
    JsonObjectWriter writer;
    writer.string(QStringLiteral("recording_date"), formatInternetDateTime(recordingDate))
        .string(QStringLiteral("name"), name)
        .value(QStringLiteral("scene_config"), sceneConfig.toJson(QStringLiteral("scene_config")));
    if (formatVersion)
        writer.string(QStringLiteral("format_version"), *formatVersion);
    if (recordMetaData)
        writer.value(QStringLiteral("record_meta_data"), recordMetaData->toJson(QStringLiteral("record_meta_data")));
    return writer.object();
}

ProjectInfo ProjectInfo::fromJson(const JsonObjectReader& reader) {
    ProjectInfo info;
    const JsonValueReader date = reader.required(QStringLiteral("recording_date"));
    const auto parsed = parseInternetDateTime(date.toString());
    if (!parsed)
        date.fail(QStringLiteral("expected an internet date-time such as 2025-03-14T09:26:53Z"));
    info.recordingDate = *parsed;
    info.name = reader.requiredString(QStringLiteral("name"));
    info.sceneConfig = SceneConfig::fromJson(reader.requiredObject(QStringLiteral("scene_config")));
    info.formatVersion = reader.optionalString(QStringLiteral("format_version"));
    if (auto meta = reader.optional(QStringLiteral("record_meta_data")))
        info.recordMetaData = RecordMetaData::fromJson(meta->toObject());
    return info;
}

Expected<QByteArray> ProjectInfo::encode() const {
    try {
        return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
    } catch (const JsonEncodeError& error) {
        return Error{projectErrorDomain, 1, QString::fromStdString(error.what())};
    }
}

Expected<ProjectInfo> ProjectInfo::decode(const QByteArray& data) {
    try {
        return fromJson(parseJsonObject(data));
    } catch (const JsonDecodeError& error) {
        return error.toError(projectErrorDomain);
    }
}

ProjectInfo makeNewProjectInfo(const QString& name, const QDateTime& now) {
    ProjectInfo info;
    info.recordingDate = toWholeSeconds(now);
    info.name = name;
    info.sceneConfig = SceneConfig::newProject();
    info.formatVersion = currentFormatVersion;
    info.recordMetaData = RecordMetaData{QSizeF(3456, 2234), 2, StreamType::Screen, std::nullopt};
    return info;
}

Expected<ProjectInfo> readProjectInfo(const QString& projectDirectory) {
    auto data = readWholeFile(QDir(projectDirectory).filePath(projectFileName));
    if (!data)
        return data.error();
    return ProjectInfo::decode(*data);
}

Status writeProjectInfo(const QString& projectDirectory, const ProjectInfo& info) {
    const auto data = info.encode();
    if (!data)
        return data.error();
    return writeFileAtomically(QDir(projectDirectory).filePath(projectFileName), *data);
}

} // namespace qv

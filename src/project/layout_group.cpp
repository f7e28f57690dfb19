#include "project/layout_group.h"

#include "base/json_writer.h"

namespace qv {

bool LayoutGroup::operator==(const LayoutGroup& other) const {
    const bool sameConfig = (cameraConfig && other.cameraConfig) ? cameraConfig->isEqual(*other.cameraConfig)
                                                                 : cameraConfig == other.cameraConfig;
    return id == other.id && startTime == other.startTime && endTime == other.endTime && type == other.type &&
           layoutType == other.layoutType && isDisabled == other.isDisabled && sameConfig;
}

QJsonObject LayoutGroup::toJson(const QString& path) const {
    JsonObjectWriter writer(path);
    writer.number(QStringLiteral("start_time"), startTime)
        .number(QStringLiteral("end_time"), endTime)
        .string(QStringLiteral("type"), groupTypeNames.text(type))
        .string(QStringLiteral("layoutType"), layoutGroupTypeNames.text(layoutType))
        .string(QStringLiteral("id"), id)
        .boolean(QStringLiteral("is_disabled"), isDisabled);
    const QString configPath = writer.childPath(QStringLiteral("camera_config"));
    // The reader requires the object, so a block without one is refused here rather than
    // written into a file that could no longer be opened.
    if (!cameraConfig)
        throw JsonEncodeError(configPath, QStringLiteral("missing camera configuration"));
    writer.value(QStringLiteral("camera_config"), cameraConfig->toJson(configPath));
    return writer.object();
}

LayoutGroup LayoutGroup::fromJson(const JsonObjectReader& reader) {
    LayoutGroup group;
    group.startTime = reader.requiredDouble(QStringLiteral("start_time"));
    group.endTime = reader.requiredDouble(QStringLiteral("end_time"));
    group.type = groupTypeNames.decode(reader.required(QStringLiteral("type")));
    group.layoutType = layoutGroupTypeNames.decode(reader.required(QStringLiteral("layoutType")));
    group.id = reader.requiredString(QStringLiteral("id"));
    group.isDisabled = reader.requiredBool(QStringLiteral("is_disabled"));
    group.cameraConfig = UserCameraConfig::fromJson(reader.requiredObject(QStringLiteral("camera_config")));
    return group;
}

} // namespace qv

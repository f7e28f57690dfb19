#include "project/timeline_group.h"

#include "base/json_writer.h"

namespace qv {

QJsonObject TimelineGroup::toJson(const QString& path) const {
    return JsonObjectWriter(path)
        .number(QStringLiteral("start_time"), startTime)
        .number(QStringLiteral("end_time"), endTime)
        .number(QStringLiteral("original_start_time"), originalStartTime)
        .number(QStringLiteral("original_end_time"), originalEndTime)
        .string(QStringLiteral("type"), groupTypeNames.text(type))
        .string(QStringLiteral("id"), id)
        .boolean(QStringLiteral("is_skipped"), isSkipped)
        .floatNumber(QStringLiteral("speed"), speed)
        .floatNumber(QStringLiteral("system_volume"), systemVolume)
        .floatNumber(QStringLiteral("microphone_volume"), microphoneVolume)
        .object();
}

TimelineGroup TimelineGroup::fromJson(const JsonObjectReader& reader) {
    TimelineGroup group;
    group.startTime = reader.requiredDouble(QStringLiteral("start_time"));
    group.endTime = reader.requiredDouble(QStringLiteral("end_time"));
    group.originalStartTime = reader.requiredDouble(QStringLiteral("original_start_time"));
    group.originalEndTime = reader.requiredDouble(QStringLiteral("original_end_time"));
    group.type = groupTypeNames.decode(reader.required(QStringLiteral("type")));
    group.id = reader.requiredString(QStringLiteral("id"));
    group.isSkipped = reader.requiredBool(QStringLiteral("is_skipped"));
    group.speed = reader.requiredFloat(QStringLiteral("speed"));
    group.systemVolume = reader.requiredFloat(QStringLiteral("system_volume"));
    group.microphoneVolume = reader.requiredFloat(QStringLiteral("microphone_volume"));
    return group;
}

} // namespace qv

#include "project/timeline_zoom_group.h"

#include "base/json_writer.h"
#include "project/cursor_info.h"

namespace qv {

QJsonObject TimelineZoomGroup::toJson(const QString& path) const {
    JsonObjectWriter writer(path);
    writer.number(QStringLiteral("start_time"), startTime)
        .number(QStringLiteral("end_time"), endTime)
        .floatNumber(QStringLiteral("zoom"), zoom)
        .string(QStringLiteral("type"), groupTypeNames.text(type))
        .string(QStringLiteral("id"), id)
        .boolean(QStringLiteral("is_disabled"), isDisabled)
        .boolean(QStringLiteral("is_manual"), isManual);
    if (scalePoint)
        writer.value(QStringLiteral("scale_point"),
                     jsonPoint(scalePoint->x(), scalePoint->y(), writer.childPath(QStringLiteral("scale_point"))));
    return writer.object();
}

TimelineZoomGroup TimelineZoomGroup::fromJson(const JsonObjectReader& reader) {
    TimelineZoomGroup group;
    group.startTime = reader.requiredDouble(QStringLiteral("start_time"));
    group.endTime = reader.requiredDouble(QStringLiteral("end_time"));
    group.zoom = reader.requiredFloat(QStringLiteral("zoom"));
    group.type = groupTypeNames.decode(reader.required(QStringLiteral("type")));
    group.id = reader.requiredString(QStringLiteral("id"));
    group.isDisabled = reader.requiredBool(QStringLiteral("is_disabled"));
    group.isManual = reader.requiredBool(QStringLiteral("is_manual"));
    if (auto point = reader.optional(QStringLiteral("scale_point")))
        group.scalePoint = readJsonPoint(*point);
    return group;
}

} // namespace qv

#include "base/camera_window_memory.h"

#include "base/json_writer.h"

#include <QJsonArray>

namespace qv {
namespace {

quint32 readDisplayId(const JsonValueReader& value) {
    const qint64 id = value.toInt64();
    if (id < 0 || id > qint64(UINT32_MAX))
        value.fail(QStringLiteral("expected an unsigned 32-bit integer"));
    return quint32(id);
}

} // namespace

QJsonObject CameraWindowPosition::toJson() const {
    return JsonObjectWriter()
        .integer(QStringLiteral("displayID"), displayID)
        .number(QStringLiteral("x"), x)
        .number(QStringLiteral("y"), y)
        .object();
}

CameraWindowPosition CameraWindowPosition::fromJson(const JsonObjectReader& reader) {
    return CameraWindowPosition{readDisplayId(reader.required(QStringLiteral("displayID"))),
                                reader.requiredDouble(QStringLiteral("x")),
                                reader.requiredDouble(QStringLiteral("y"))};
}

QJsonObject CameraWindowMemory::toJson() const {
    QJsonArray list;
    for (const auto& position : positions)
        list.append(position.toJson());
    return JsonObjectWriter()
        .integer(QStringLiteral("lastDisplayID"), lastDisplayID)
        .value(QStringLiteral("positions"), list)
        .object();
}

CameraWindowMemory CameraWindowMemory::fromJson(const JsonObjectReader& reader) {
    CameraWindowMemory memory;
    memory.lastDisplayID = readDisplayId(reader.required(QStringLiteral("lastDisplayID")));
    memory.positions = reader.required(QStringLiteral("positions"))
                           .toList<CameraWindowPosition>([](const JsonValueReader& element) {
                               return CameraWindowPosition::fromJson(element.toObject());
                           });
    return memory;
}

} // namespace qv
